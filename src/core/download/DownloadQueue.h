#pragma once
// The download rows of the logged-in user, shared by the whole app. All rows in state "0" run at
// once, each with its own engine.

#include "download/DownloadRow.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ql {

class DownloadQueue {
public:
    using Rows = std::vector<std::shared_ptr<DownloadRow>>;

    static DownloadQueue& shared();

    const Rows& rows() const { return rows_; }
    void setRows(Rows rows) { rows_ = std::move(rows); }

    // Replaces the list by one row per stored download of the logged-in user (none when nobody
    // is logged in), each made "fromsettings" so that none starts by itself.
    void rebuild();
    // After a rebuild: rows stored as downloading start when a user is logged in, else pause.
    void init();
    // Starts every row whose record says downloading (a lesson was added, the manager opened).
    void startQueued();
    void append(std::shared_ptr<DownloadRow> row) { rows_.push_back(std::move(row)); }
    void remove(const DownloadRow* row);

    enum class Deletion {
        Failed,         // something could not be removed: the row stays queued
        NothingOnDisk,  // the lesson had nothing downloaded yet
        RemovedFiles,   // its files went with it
    };
    // The user deletes a queued lesson: its files (finished and partial) go, then its stored row,
    // and only then does the row leave the queue. When either step fails the row stays queued and a
    // download that was running goes on, so the list never hides a lesson that is still on disk
    // or still stored.
    Deletion deleteDownload(DownloadRow& row);
    // Logout: every row pauses and the list is dropped.
    void pauseAllAndDrop();

    // The download folder of the logged-in user, Library/Caches/<True_userid>; empty when
    // nobody is logged in or the id is not a plain id.
    static std::filesystem::path userFolder();
    // A row for a stored download of the logged-in user; none when nobody with a plain id is
    // logged in.
    static std::shared_ptr<DownloadRow> makeRow(const DownloadRecord& record);

private:
    DownloadQueue() = default;
    Rows rows_;
};

// Texts of the manager's space bar: free space "%qi GB" above 1 GB, else "%qi MB"; total "%0.2f GB".
std::string freeSpaceText(std::uint64_t freeBytes);
std::string totalSpaceText(std::uint64_t totalBytes);

}  // namespace ql
