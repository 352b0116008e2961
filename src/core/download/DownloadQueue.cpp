/*
 * Keeps the list of download rows of the user named by "True_userid", each row owning a
 * LessonDownload engine that works in that user's caches folder. rebuild() loads the rows from the
 * stored downloads, init() and startQueued() resume the rows recorded as downloading, and
 * deleteDownload() removes a lesson's files and stored row before dropping it from the list.
 */
#include "download/DownloadQueue.h"

#include "database/LessonStore.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"

#include <algorithm>
#include <cstdio>

namespace ql {

DownloadQueue& DownloadQueue::shared() {
    static DownloadQueue shared;  // made once, thread-safely
    return shared;
}

std::filesystem::path DownloadQueue::userFolder() {
    std::string user = Preferences::standard().stringForKey("True_userid");
    // An id that fails isPlainId gives no folder, and no rows are made then.
    if (!LessonDownload::isPlainId(user)) return {};
    return paths::caches() / user;
}

std::shared_ptr<DownloadRow> DownloadQueue::makeRow(const DownloadRecord& record) {
    auto folder = userFolder();
    if (folder.empty()) return nullptr;  // an engine without a folder would work in the current one
    auto engine = std::make_unique<LessonDownload>(record.uid, record.vid, std::move(folder));
    auto row = std::make_shared<DownloadRow>(std::move(engine), record.status, "fromsettings");
    row->setRecord(record);
    return row;
}

void DownloadQueue::rebuild() {
    Rows rows;
    // Built aside and moved in at the end, so with no user folder the list ends up empty.
    if (!userFolder().empty()) {
        for (const auto& record : LessonStore().userDownloads()) rows.push_back(makeRow(record));
    }
    rows_ = std::move(rows);
}

void DownloadQueue::init() {
    const bool loggedIn = Preferences::standard().contains("userid");
    for (const auto& row : rows_) {
        // Only rows recorded as downloading are touched; without a "userid" preference they are
        // paused instead of started.
        if (row->record().status != DownloadRow::kDownloading) continue;
        if (loggedIn) row->start();
        else row->pause();
    }
}

void DownloadQueue::startQueued() {
    for (const auto& row : rows_) {
        if (row->record().status == DownloadRow::kDownloading) row->start();
    }
}

void DownloadQueue::remove(const DownloadRow* row) {
    std::erase_if(rows_, [row](const auto& r) { return r.get() == row; });
}

DownloadQueue::Deletion DownloadQueue::deleteDownload(DownloadRow& row) {
    LessonDownload& engine = row.download();
    const bool wasRunning = engine.isRunning();
    const auto files = engine.removeFiles();
    const DownloadRecord& record = row.record();
    // The stored row is deleted only when file removal did not fail; when either step fails, an
    // engine that was running is started again and the row stays listed.
    const bool unstored = files != LessonDownload::FileRemoval::Failed &&
                          LessonStore().deleteDownload(record.uid, record.vid,
                                                       Preferences::standard().stringForKey("True_userid"));
    if (!unstored) {
        if (wasRunning) engine.startLoad();
        return Deletion::Failed;
    }
    remove(&row);
    return files == LessonDownload::FileRemoval::Removed ? Deletion::RemovedFiles : Deletion::NothingOnDisk;
}

void DownloadQueue::pauseAllAndDrop() {
    for (const auto& row : rows_) row->pause();
    rows_.clear();
}

std::string freeSpaceText(std::uint64_t freeBytes) {
    // Whole units, rounded down: 1.5 GiB gives "1 GB", and exactly 1 GiB, not above the limit,
    // gives "1024 MB".
    if (freeBytes > 1073741824ULL) return std::to_string(freeBytes / 1073741824ULL) + " GB";
    return std::to_string(freeBytes / 1048576ULL) + " MB";
}

std::string totalSpaceText(std::uint64_t totalBytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0.2f GB", static_cast<double>(totalBytes) / 1024 / 1024 / 1024);
    return buf;
}

}  // namespace ql
