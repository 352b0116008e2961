#include "download/DownloadRow.h"

#include "database/LessonStore.h"
#include "platform/DiskSpace.h"
#include "platform/MainQueue.h"
#include "platform/Preferences.h"
#include "protocol/NetworkType.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ql {

namespace {

std::string format(const char* pattern, double a, double b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

std::string percent(int p) { return std::to_string(p) + "％"; }

std::function<void(const DownloadAlert&)>& appAlert() {
    static std::function<void(const DownloadAlert&)> alert;
    return alert;
}

DownloadRow::RetryDelays& retryDelays() {
    static DownloadRow::RetryDelays delays;
    return delays;
}

const char* reasonOf(DownloadFailure failure) {
    switch (failure) {
    case DownloadFailure::Network: return "网络连接失败";
    case DownloadFailure::Server: return "服务器出错";
    case DownloadFailure::Missing: return "课程文件不存在";
    case DownloadFailure::DiskFull: return "存储空间不足";
    case DownloadFailure::Storage: return "文件无法写入";
    case DownloadFailure::None: break;
    }
    return "";
}

}  // namespace

bool DownloadRow::wifiOnly() const {
    return automatic_ || Preferences::standard().stringForKey("wifi") == "ONLYWIFIISON";
}

bool DownloadRow::mayUseNetwork() { return !wifiOnly() || networkType() == "wifi"; }

void DownloadRow::setAutomatic(bool automatic) {
    automatic_ = automatic;
    // Made the user's own while waiting for WiFi: the user's setting decides from now on.
    if (!automatic && waitingForWifi_ && mayUseNetwork()) {
        waitingForWifi_ = false;
        start();
    }
    changed();
}

void DownloadRow::setRetryDelays(RetryDelays delays) { retryDelays() = delays; }

DownloadRow::DownloadRow(std::unique_ptr<LessonDownload> engine, DownloadRecord record)
    : download_(std::move(engine)), record_(std::move(record)) {
    // No bytes arrive before the row is started.
    if (record_.status == DownloadStatus::Downloading) record_.status = DownloadStatus::Queued;
    download_->setObserver(this);
    freeSpace = [folder = download_->partialFolder()]() -> std::optional<std::uint64_t> {
        auto space = DiskSpace::of(folder);
        return space ? std::optional<std::uint64_t>(space->freeBytes) : std::nullopt;
    };
    checkConditions();
    // What is stored of it shows from the start, before any report of the engine.
    showStored(true);
}

std::filesystem::path DownloadRow::finishedFile() const { return download_->finishedPath(); }

void DownloadRow::start() {
    if (download_->isRunning()) return;
    const bool queued = record_.status == DownloadStatus::Queued && !waitingForWifi_;
    const bool retry = record_.status == DownloadStatus::Failed && passesByItself(record_.failure);
    if (!queued && !retry) return;
    // An automatic row does not even connect off WiFi: it waits, quietly, for the network to change.
    if (automatic_ && !mayUseNetwork()) {
        waitingForWifi_ = true;
        if (record_.status != DownloadStatus::Queued) write(DownloadStatus::Queued);
        else checkConditions();
        return;
    }
    run();
}

void DownloadRow::run() {
    cancelRetry();
    firstReport_.reset();
    download_->startLoad();
    checkConditions();
}

void DownloadRow::pause() {
    cancelRetry();
    download_->pauseLoad();
    checkConditions();
}

void DownloadRow::networkChanged(const std::string& type) {
    network_ = type;  // newer than the reading kept for the WiFi rule
    networkAt_ = std::chrono::steady_clock::now();
    if (type == "NONET" || download_->isRunning()) return;
    if (record_.status == DownloadStatus::Failed && passesByItself(record_.failure)) {
        failuresInARow_ = 0;
        run();
    } else if (waitingForWifi_ && (type == "wifi" || !wifiOnly())) {
        waitingForWifi_ = false;
        run();
    }
}

void DownloadRow::startButtonPressed() {
    waitingForWifi_ = false;
    failuresInARow_ = 0;
    write(DownloadStatus::Queued);
    run();
}

void DownloadRow::pauseButtonPressed() {
    cancelRetry();
    download_->pauseLoad();
    waitingForWifi_ = false;
    write(DownloadStatus::Paused);
}

void DownloadRow::playButtonPressed() {
    std::error_code ec;
    auto file = finishedFile();
    if (!file.empty() && std::filesystem::exists(file, ec) && onPlay) onPlay(file);
}

void DownloadRow::progressChanged(float x) {
    if (!mayUseNetwork()) {
        download_->pauseLoad();
        waitingForWifi_ = true;
        write(DownloadStatus::Queued);
        if (!automatic_) alert({"", "当前没有WIFI网络!使用3G下载请更改设置", "好", 10000});
        return;
    }
    auto free = freeSpace ? freeSpace() : std::nullopt;
    if (free && *free / 1048576 <= 9) {
        download_->pauseLoad();
        write(DownloadStatus::Failed, DownloadFailure::DiskFull);
        alert({"", "当前剩余空间不足10M，请删除部分视频后下载", "好", 10001});
        return;
    }
    // The first report of a run states the share already present; bytes have arrived only once a
    // report shows more. Until then the row is not downloading, and an answer that breaks off
    // before its body does not shorten the wait before the next try.
    const bool bytesArrived = firstReport_ && x > *firstReport_;
    if (!firstReport_) firstReport_ = x;
    if (bytesArrived) failuresInARow_ = 0;
    currentSize_ = x;
    const double total = download_->fileTotalSize();
    if (total > 0 && x > 0) {
        record_.currentsize = format("%.2f", total * x);
        record_.filetotalsize = format("%.2f", total);
    }
    if (bytesArrived && record_.status != DownloadStatus::Downloading) write(DownloadStatus::Downloading);
    if (x <= 0) return;
    const int p = static_cast<int>(x * 100);
    if (p % 2 == 0) {
        look_.progressText = percent(p);
        look_.lengthText = format("%.2f/%.2fMB", total * x, total);
        look_.progress = x;
        changed();
        if (onProgress) onProgress();
    }
    // The progress is stored at 0, 30, 60 and 90 %. Reports come at the pace of the transfer, so
    // a checkpoint passed between two reports is stored at the first report after it.
    const int checkpoint = p / 30;
    if (p % 30 == 0 || checkpoint > lastWrittenCheckpoint_) {
        lastWrittenCheckpoint_ = checkpoint;
        write(record_.status, record_.failure);
    }
}

// Asking for the network type takes a connection probe on the UI thread; progress comes many
// times a second, so one answer serves for a second.
const std::string& DownloadRow::networkType() {
    const auto now = std::chrono::steady_clock::now();
    if (network_.empty() || now - networkAt_ >= std::chrono::seconds(1)) {
        network_ = NetworkType::current();
        networkAt_ = now;
    }
    return network_;
}

void DownloadRow::downloadFinished(LessonDownload&) {
    const double total = download_->fileTotalSize();
    if (total > 0) record_.currentsize = record_.filetotalsize = format("%.2f", total);
    cancelRetry();
    write(DownloadStatus::Finished);
}

void DownloadRow::downloadFailed(LessonDownload& engine) {
    // The engine has paused itself.
    const DownloadFailure failure = engine.lastFailure();
    if (failure == DownloadFailure::Missing) {
        // The engine removed what was downloaded of it.
        currentSize_ = 0;
        record_.currentsize = "0";
        look_.progress = 0;
        look_.progressText = percent(0);
        look_.lengthText = format("%.2f/%.2fMB", 0, std::atof(record_.filetotalsize.c_str()));
    }
    if (record_.status != DownloadStatus::Failed || record_.failure != failure) write(DownloadStatus::Failed, failure);
    else checkConditions();
    showStored(false);
    if (passesByItself(failure)) retryLater();
}

std::chrono::milliseconds DownloadRow::retryDelay(int failuresInARow) {
    const RetryDelays& delays = retryDelays();
    auto delay = delays.first;
    for (int i = 1; i < failuresInARow && delay < delays.longest; ++i) delay *= 2;
    return std::min(delay, delays.longest);
}

void DownloadRow::retryLater() {
    MainQueue::main().postAfter(retryDelay(++failuresInARow_), [row = WeakRef<DownloadRow>(this), round = ++retryRound_] {
        if (auto* r = row.get(); r && r->retryRound_ == round) r->start();
    });
}

void DownloadRow::showStoredProgress() { showStored(true); }

void DownloadRow::showStored(bool enablePlayAtEnd) {
    const double c = std::atof(record_.currentsize.c_str());
    const double t = std::atof(record_.filetotalsize.c_str());
    if (c > 0 && t > 0) {  // a size without a total cannot be shown as a share
        const double share = c / t;
        look_.progressText = percent(static_cast<int>(share * 100));
        look_.lengthText = format("%.2f/%.2fMB", c, t);
        look_.progress = static_cast<float>(share);
        if (enablePlayAtEnd && share * 100 >= 100) look_.playEnabled = true;
    }
    changed();
}

void DownloadRow::checkConditions() {
    auto show = [this](bool play, bool pause, bool start, const char* text) {
        look_.playShown = look_.playEnabled = play;
        look_.pauseShown = look_.pauseEnabled = pause;
        look_.startShown = look_.startEnabled = start;
        look_.statusText = text;
    };
    // A row that waits or failed can be paused while its engine tries, and started (retried) while
    // it does not.
    const bool running = download_->isRunning();
    look_.reasonText.clear();
    switch (record_.status) {
    case DownloadStatus::Queued:
        show(false, running, !running, "等待中");
        if (waitingForWifi_) look_.reasonText = "等待WiFi网络";
        break;
    case DownloadStatus::Downloading: show(false, true, false, "下载中"); break;
    case DownloadStatus::Paused: show(false, false, true, "已暂停"); break;
    case DownloadStatus::Failed:
        show(false, running, !running, "下载失败");
        look_.reasonText = reasonOf(record_.failure);
        break;
    case DownloadStatus::Finished: show(true, false, false, "已完成"); break;
    }
    changed();
}

void DownloadRow::setStatus(DownloadStatus status, DownloadFailure failure) {
    if (status != DownloadStatus::Failed) failure = DownloadFailure::None;
    const bool changedStatus = record_.status != status || record_.failure != failure;
    record_.status = status;
    record_.failure = failure;
    checkConditions();
    if (changedStatus && onStatusChanged) onStatusChanged();
}

void DownloadRow::write(DownloadStatus status, DownloadFailure failure) {
    LessonStore().updateDownloadRow(record_.uid, record_.vid, Preferences::standard().stringForKey("True_userid"),
                                    status, record_.currentsize, record_.filetotalsize, failure);
    setStatus(status, failure);
}

void DownloadRow::changed() {
    if (onChanged) onChanged();
}

void DownloadRow::alert(const DownloadAlert& alert) {
    if (onAlert) onAlert(alert);
    else if (appAlert()) appAlert()(alert);
}

void DownloadRow::setAppAlert(std::function<void(const DownloadAlert&)> alert) { appAlert() = std::move(alert); }

void DownloadRow::showIn(const void* viewer, std::function<void()> changed,
                         std::function<void(const std::filesystem::path&)> play) {
    viewer_ = viewer;
    onChanged = std::move(changed);
    onPlay = std::move(play);
}

void DownloadRow::stopShowingIn(const void* viewer) {
    if (viewer_ != viewer) return;
    viewer_ = nullptr;
    onChanged = nullptr;
    onPlay = nullptr;
}

}  // namespace ql
