#pragma once
// The owner of the logged-in user's lesson downloads: one controller (DownloadRow) per queued
// lesson, each in the status it has in memory and in the database alike. The lesson list, the
// download manager and the player ask it what a lesson's download is and where its file is, and
// listen to it; nobody else reads the download table or keeps a download's state.
//
// A lesson counts as downloaded only when this user's own row says finished and the file is
// really there: rows another user of the device queued never make a lesson look downloaded.
//
// A list may hold many thousand lessons: only the rows that may run by themselves are made at the
// start; the others (paused, finished) are read from the database when they are asked for (the
// manager's visible lines, a lesson's state), so that neither the start nor the manager waits for
// the whole list, and only rows made have a download engine.
//
// A download is the user's own (queued by hand) or automatic (queued by the app, pre-downloading
// what comes next): an automatic one downloads on WiFi only whatever the WiFi setting says, and
// only automatic ones are ever removed by the app (to keep within the offline space limit). The
// mark is stored (AutomaticDownloads), so it survives a restart; queuing an automatic lesson by
// hand makes it the user's own.
//
//   auto& downloads = ql::LessonDownloads::shared();
//   downloads.add(ids, title, "10001");          // queued and started
//   downloads.state(ids);                          // Queued, Downloading, Paused, Failed, Finished, ...
//   token = downloads.listen([this] { refresh(); });

#include "courses/VideoIds.h"
#include "download/DownloadRow.h"
#include "platform/NotificationCenter.h"

#include <filesystem>
#include <cstdint>
#include <map>
#include <set>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class LessonDownloads {
public:
    using Rows = std::vector<std::shared_ptr<DownloadRow>>;

    enum class State {
        None,         // not queued by this user
        Queued,       // to download, no bytes arriving (not started yet, connecting, waiting for WiFi)
        Downloading,  // bytes arriving
        Paused,       // paused by the user
        Failed,       // stopped by a failure (the row says which, and whether it is tried again)
        Finished,     // finished and the file is there
        Missing,      // finished, but the file has gone
    };
    enum class AddResult {
        Added,
        AlreadyQueued,
        NoVideo,    // the address names no video the platform can hand out
        NoAccount,  // the account has no usable id on the video platform
        Failed,     // the database refused the row for another reason
    };
    enum class Deletion {
        Failed,         // something could not be removed: the row stays queued
        NothingOnDisk,  // the lesson had nothing downloaded yet
        RemovedFiles,   // its files went with it
    };

    static LessonDownloads& shared();

    // How many rows the user has, and the row at `index` in the order they were queued (made when
    // first asked for; null outside the list or when the database no longer has it).
    int count() const { return static_cast<int>(slots_.size()); }
    std::shared_ptr<DownloadRow> rowAt(int index) const;
    // Where a row made from this list stands in it; -1 when it is not (any more) in it.
    int indexOf(const DownloadRow* row) const;
    // How many rows have been made (the others are only in the database so far).
    int madeCount() const;
    // Every row, each made now (tools and tests: a long list costs its memory).
    Rows rows() const;
    State state(const VideoIds& ids) const;
    // This user's finished copy, when the state is Finished.
    std::optional<std::filesystem::path> fileOf(const VideoIds& ids) const;

    // Queues the lesson (sizes 0) and starts it. Nothing is written unless the ids
    // and the account's id are plain. A lesson the app queued becomes the user's own
    // (AlreadyQueued).
    AddResult add(const VideoIds& ids, const std::string& title, const std::string& classId);
    // Queues the lesson as an automatic download: `lessonId` names it among the play records,
    // `bytes` is its file's size as the video host states it.
    AddResult addAutomatic(const VideoIds& ids, const std::string& title, const std::string& classId,
                           std::int32_t lessonId, std::uint64_t bytes);
    // Whether the app queued the row by itself.
    bool isAutomatic(const DownloadRow& row) const;

    // An automatic download, for the space limit.
    struct Automatic {
        std::shared_ptr<DownloadRow> row;
        std::int32_t lessonId = 0;
        std::uint64_t bytes = 0;  // the file's size as stated when queued
        bool studied = false;     // played to its end since it was queued
    };
    // The user's automatic downloads, oldest first.
    std::vector<Automatic> automaticDownloads() const;

    // The downloads of one course, for the manager's groups.
    struct Course {
        std::string classId;
        std::string title;         // the course's title, when a screen named it; else empty
        std::vector<int> indexes;  // of its rows in the list, in the order they were queued
        int finished = 0;          // how many of them finished
    };
    // The courses of the user's downloads, each where its first row was queued, with its rows.
    std::vector<Course> courses() const;
    // Keeps the title of a course the user has downloads of, for the manager.
    void nameCourse(const std::string& classId, const std::string& title);
    // A finished lesson whose file has gone: its row and any partial file go, and it is queued
    // afresh.
    AddResult addAgain(const VideoIds& ids, const std::string& title, const std::string& classId);
    // The user deletes a queued lesson: its files (finished and partial) go, then its stored row,
    // and only then does the row leave the list. When either step fails the row stays queued and
    // a download that was running goes on, so the list never hides a lesson still on disk.
    Deletion remove(DownloadRow& row);
    // Runs every row that is queued and not running, and tries again those that failed for the
    // network or the server (the manager opened, a lesson added). Rows the user paused stay
    // paused, and a lesson the host does not have is not asked for again.
    void resumeDownloading();
    // The network type changed ("wifi", "3g", "NONET"): rows that failed for the network or the
    // server are tried again at once, rows waiting for WiFi start on WiFi. The core's network type
    // reading tells it of every change.
    void networkChanged(const std::string& type);

    // The rows of the user logged in now, from the database; those stored to download start. Rows
    // of that user already made stay as they are.
    void restore();
    // Logout: every row stops and the list is dropped.
    void dropAll();

    // Calls `listener` when a row comes or goes or a row's status changes, until the token goes.
    [[nodiscard]] ObserverToken listen(std::function<void()> listener);
    // How much of a lesson this user queued is here, in whole percent (0 for one not queued).
    int percentOf(const VideoIds& ids) const;
    // Calls `listener` with a lesson's ids whenever its download passes another shown percent,
    // until the token goes (the status listeners hear nothing of it: it comes many times a second).
    [[nodiscard]] ObserverToken listenProgress(std::function<void(const VideoIds&)> listener);

    // The download folder of the logged-in user, Library/Caches/<True_userid>; empty when
    // nobody is logged in or the id is not a plain id.
    static std::filesystem::path userFolder();
    // Adopts a row for a record the database already holds (diagnostics and tests that queue
    // by hand); none when nobody with a plain id is logged in.
    std::shared_ptr<DownloadRow> adopt(const DownloadRecord& record);

private:
    // A row of the list: its row id, and the row once made.
    struct Slot {
        std::int64_t id;
        std::shared_ptr<DownloadRow> row;
        std::string classId;
        bool finished = false;  // as stored, for a row not made
    };

    LessonDownloads();
    std::shared_ptr<DownloadRow> rowOf(const VideoIds& ids) const;
    // The rows made so far.
    Rows madeRows() const;
    // The slot of a row id, made in its place when the list has none.
    Slot& slotFor(std::int64_t id, const std::string& classId = {}) const;
    AddResult addRow(const VideoIds& ids, const std::string& title, const std::string& classId, bool automatic);
    // Reads the automatic marks and the course titles of the user.
    void readUserExtras();
    // Makes the row of a slot from `record`, or from the database.
    std::shared_ptr<DownloadRow> fill(Slot& slot, const DownloadRecord* record = nullptr) const;
    // Makes `user` the owner of the rows, dropping another user's.
    void takeOver(const std::string& user);
    std::shared_ptr<DownloadRow> makeRow(const DownloadRecord& record) const;
    void changed();
    void progressed(const VideoIds& ids);

    // Made as they are needed, so const readers make rows too.
    mutable std::vector<Slot> slots_;
    std::string user_;  // whose rows these are
    std::set<std::string> automatic_;  // videos of automatic rows
    std::map<std::string, std::string> courseTitles_;
    std::vector<std::weak_ptr<std::function<void()>>> listeners_;
    std::vector<std::weak_ptr<std::function<void(const VideoIds&)>>> progressListeners_;
    ObserverToken network_;
    ObserverToken played_;
};

// Texts of the manager's space bar: free space "%qi GB" above 1 GB, else "%qi MB"; total "%0.2f GB".
std::string freeSpaceText(std::uint64_t freeBytes);
std::string totalSpaceText(std::uint64_t totalBytes);

}  // namespace ql
