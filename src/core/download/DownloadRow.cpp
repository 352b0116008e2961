#include "download/DownloadRow.h"

#include "database/LessonStore.h"
#include "platform/DiskSpace.h"
#include "platform/Preferences.h"
#include "protocol/NetworkType.h"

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

}  // namespace

DownloadRow::DownloadRow(std::unique_ptr<LessonDownload> engine, DownloadRecord record)
    : download_(std::move(engine)), record_(std::move(record)) {
    download_->setObserver(this);
    freeSpace = [folder = download_->partialFolder()]() -> std::optional<std::uint64_t> {
        auto space = DiskSpace::of(folder);
        return space ? std::optional<std::uint64_t>(space->freeBytes) : std::nullopt;
    };
    checkConditions();
}

std::filesystem::path DownloadRow::finishedFile() const { return download_->finishedPath(); }

void DownloadRow::start() {
    if (record_.status == DownloadStatus::Downloading) download_->startLoad();
}

void DownloadRow::pause() { download_->pauseLoad(); }

void DownloadRow::startButtonPressed() {
    double total = download_->fileTotalSize();
    write(DownloadStatus::Downloading, total * currentSize_, total);
    download_->startLoad();
}

void DownloadRow::pauseButtonPressed() {
    download_->pauseLoad();
    double total = download_->fileTotalSize();
    write(DownloadStatus::Paused, total * currentSize_, total);
}

void DownloadRow::playButtonPressed() {
    std::error_code ec;
    auto file = finishedFile();
    if (!file.empty() && std::filesystem::exists(file, ec) && onPlay) onPlay(file);
}

void DownloadRow::progressChanged(float x) {
    const double total = download_->fileTotalSize();
    if (Preferences::standard().stringForKey("wifi") == "ONLYWIFIISON" && networkType() != "wifi") {
        download_->pauseLoad();
        write(DownloadStatus::Paused, total * currentSize_, total);
        alert({"", "当前没有WIFI网络!使用3G下载请更改设置", "好", 10000});
        return;
    }
    auto free = freeSpace ? freeSpace() : std::nullopt;
    if (free && *free / 1048576 <= 9) {
        download_->pauseLoad();
        setStatus(DownloadStatus::Paused);
        alert({"", "当前剩余空间不足10M，请删除部分视频后下载", "好", 10001});
        return;
    }
    currentSize_ = x;
    if (x <= 0) return;
    const int p = static_cast<int>(x * 100);
    if (p % 2 == 0) {
        setStatus(DownloadStatus::Downloading);
        look_.progressText = percent(p);
        look_.lengthText = format("%.2f/%.2fMB", total * x, total);
        look_.progress = x;
        changed();
    }
    // The progress is stored at 0, 30, 60 and 90 %. Reports come at the pace of the transfer, so
    // a checkpoint passed between two reports is stored at the first report after it.
    const int checkpoint = p / 30;
    if (p % 30 == 0 || checkpoint > lastWrittenCheckpoint_) {
        lastWrittenCheckpoint_ = checkpoint;
        write(DownloadStatus::Downloading, total * x, total);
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
    double total = download_->fileTotalSize();
    write(DownloadStatus::Finished, total, total);
}

void DownloadRow::downloadFailed(LessonDownload&) {
    // The engine has paused itself; the row stays queued and shows what is stored.
    showStored(false);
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
    switch (record_.status) {
    case DownloadStatus::Downloading: show(false, true, false, "下载中"); break;
    case DownloadStatus::Paused: show(false, false, true, "已暂停"); break;
    case DownloadStatus::Finished: show(true, false, false, "已完成"); break;
    }
    changed();
}

void DownloadRow::setStatus(DownloadStatus status) {
    const bool changedStatus = record_.status != status;
    record_.status = status;
    checkConditions();
    if (changedStatus && onStatusChanged) onStatusChanged();
}

void DownloadRow::write(DownloadStatus status, double currentMB, double totalMB) {
    record_.currentsize = format("%.2f", currentMB);
    record_.filetotalsize = format("%.2f", totalMB);
    LessonStore().updateDownloadRow(record_.uid, record_.vid, Preferences::standard().stringForKey("True_userid"),
                                    status, record_.currentsize, record_.filetotalsize);
    setStatus(status);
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
