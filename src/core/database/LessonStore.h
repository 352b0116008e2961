#pragma once
// Every statement the application runs on its database: play records, the download list and the
// course catalogue. Writes answer true when SQLite finished the statement; reads give an empty list
// when nothing matches or the database cannot be opened.

#include "database/CatalogueEntry.h"
#include "database/PlayRecord.h"
#include "database/DownloadRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ql {

// A download row with its row id, which orders the rows as they were queued.
struct StoredDownload {
    std::int64_t id = 0;
    DownloadRecord record;
};

// What the list of a user's downloads needs of a row without reading it whole: its row id, its
// course and whether it finished.
struct DownloadListEntry {
    std::int64_t id = 0;
    std::string classid;
    bool finished = false;
};

class LessonStore {
public:
    // Play records of one category, `category` set to it.
    std::vector<PlayRecord> playRecordsOfCategory(std::int32_t category);
    // Stores (replaces) the record's row in `category`; sets record.isLocal when stored.
    bool savePlayRecord(PlayRecord& record, std::int32_t category);
    bool removePlayRecord(const PlayRecord& record, std::int32_t category);
    bool removePlayRecordsOfCategory(std::int32_t category);

    // Download rows of the logged-in user (preference "True_userid"); none when nobody is.
    std::vector<DownloadRecord> userDownloads();
    // The row ids of the logged-in user's downloads, in the order they were queued: the list without
    // its rows, which a long list reads only as they are needed.
    std::vector<std::int64_t> userDownloadIds();
    // The same list with each row's course and whether it finished.
    std::vector<DownloadListEntry> userDownloadList();
    // The logged-in user's rows that may run by themselves: every status but paused and finished.
    std::vector<StoredDownload> userDownloadsToRun();
    // The logged-in user's row of a video.
    std::optional<StoredDownload> userDownloadOfVideo(const std::string& vid);
    std::optional<DownloadRecord> downloadById(std::int64_t id);
    // Download rows of a video, whoever queued it.
    std::vector<DownloadRecord> downloadsOfVideo(const std::string& uid, const std::string& vid);
    // Queues a lesson with sizes 0. False when the user has already queued this video.
    bool addDownload(const std::string& uid, const std::string& vid, const std::string& userid, DownloadStatus status,
                     const std::string& title, const std::string& classid);
    // Writes user, status (with the failure, for a failed one) and sizes into every row of the
    // video; `uid` is not used.
    bool updateDownloadRow(const std::string& uid, const std::string& vid, const std::string& userid,
                           DownloadStatus status, const std::string& currentsize, const std::string& filetotalsize,
                           DownloadFailure failure = DownloadFailure::None);
    // Deletes the user's row of the video; `uid` is not used.
    bool deleteDownload(const std::string& uid, const std::string& vid, const std::string& userid);

    // Level-1 rows of the course catalogue, in table order.
    std::vector<CatalogueEntry> categories();
    // Rows of a level-2 table; none when the table is missing or the name is not a plain table name.
    std::vector<CatalogueEntry> regions(const std::string& tableName);
};

}  // namespace ql
