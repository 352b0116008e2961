#include "database/LessonStore.h"

#include "database/LocalDatabase.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace ql {

namespace {

Statement prepare(const std::string& sql) {
    LocalDatabase::shared();  // so that the handle is open before preparing
    return LocalDatabase::statementWithQuery(sql);
}

// Steps a write to its end; true when SQLite reports it done.
bool run(Statement& stmt) {
    bool done = stmt.step() == Statement::kDone;
    stmt.reset();
    return done;
}

template <typename Row, typename Read>
std::vector<Row> readAll(Statement& stmt, Read read) {
    std::vector<Row> rows;
    while (stmt.step() == Statement::kRow) rows.push_back(read(stmt));
    stmt.reset();
    return rows;
}

std::string text(const Statement& stmt, int column) { return stmt.getString(column).value_or(std::string()); }

// The status column's texts. "0", "1" and "2" are what every version wrote; a failure is stored
// from "3" on, which no older row holds. A text of no known status reads as paused: a row is never
// started by a value nobody wrote.
struct StoredStatus {
    DownloadStatus status;
    DownloadFailure failure;
    const char* text;
};
constexpr StoredStatus kStoredStatuses[] = {
    {DownloadStatus::Queued, DownloadFailure::None, "0"},
    {DownloadStatus::Paused, DownloadFailure::None, "1"},
    {DownloadStatus::Finished, DownloadFailure::None, "2"},
    {DownloadStatus::Failed, DownloadFailure::Network, "3"},
    {DownloadStatus::Failed, DownloadFailure::Server, "4"},
    {DownloadStatus::Failed, DownloadFailure::Missing, "5"},
    {DownloadStatus::Failed, DownloadFailure::DiskFull, "6"},
    {DownloadStatus::Failed, DownloadFailure::Storage, "7"},
};

const char* statusText(DownloadStatus status, DownloadFailure failure) {
    // Bytes arriving or not, a download still to finish is stored alike.
    if (status == DownloadStatus::Downloading) status = DownloadStatus::Queued;
    if (status != DownloadStatus::Failed) failure = DownloadFailure::None;
    for (const auto& s : kStoredStatuses)
        if (s.status == status && s.failure == failure) return s.text;
    return "1";
}

StoredStatus statusOf(const std::string& text) {
    for (const auto& s : kStoredStatuses)
        if (text == s.text) return s;
    return kStoredStatuses[1];
}

// The row's columns from `first` on.
DownloadRecord readDownload(const Statement& s, int first = 0) {
    const StoredStatus stored = statusOf(text(s, first + 4));
    return {text(s, first), text(s, first + 1), text(s, first + 2), text(s, first + 3), stored.status,
            text(s, first + 5), text(s, first + 6), text(s, first + 7), stored.failure};
}

StoredDownload readStoredDownload(const Statement& s) { return {s.getInt64(0), readDownload(s, 1)}; }

std::optional<std::string> loggedInUser() {
    auto& prefs = Preferences::standard();
    if (!prefs.contains("True_userid")) return std::nullopt;
    return prefs.stringForKey("True_userid");
}

CatalogueEntry readCategory(const Statement& s) {
    return {s.getInt32(0), text(s, 1), text(s, 2), text(s, 3), text(s, 4)};
}

// The level-2 table name is pasted into the SQL text, so only a plain identifier is accepted.
bool isPlainTableName(const std::string& name) {
    auto plain = [](unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    return !name.empty() && std::all_of(name.begin(), name.end(), plain);
}

}  // namespace

std::vector<PlayRecord> LessonStore::playRecordsOfCategory(std::int32_t category) {
    auto stmt = prepare("select currentPlayID,currentTime,classLastPlayTime,classId, classLessonId,classLessonTitle,"
                        "isPlayFinished from QL where category=? order by category");
    stmt.bindInt32(category, 1);
    return readAll<PlayRecord>(stmt, [category](const Statement& s) {
        PlayRecord r;
        r.currentPlayID = s.getInt32(0);
        r.currentTime = s.getDouble(1);
        r.classLastPlayTime = text(s, 2);
        r.classId = s.getInt32(3);
        r.classLessonId = s.getInt32(4);
        r.classLessonTitle = text(s, 5);
        r.isPlayFinished = s.getInt32(6);
        r.category = category;
        return r;
    });
}

bool LessonStore::savePlayRecord(PlayRecord& record, std::int32_t category) {
    auto stmt = prepare("replace into QL (currentPlayID,currentTime,classLastPlayTime,category,classId, classLessonId,"
                        "classLessonTitle,isPlayFinished) values (?,?,?,?,?,?,?,?)");
    stmt.bindInt32(record.currentPlayID, 1);
    stmt.bindDouble(record.currentTime, 2);
    stmt.bindString(record.classLastPlayTime, 3);
    stmt.bindInt32(category, 4);
    stmt.bindInt32(record.classId, 5);
    stmt.bindInt32(record.classLessonId, 6);
    stmt.bindString(record.classLessonTitle, 7);
    stmt.bindInt32(record.isPlayFinished, 8);
    bool stored = run(stmt);
    if (stored) record.isLocal = true;
    return stored;
}

bool LessonStore::removePlayRecord(const PlayRecord& record, std::int32_t category) {
    auto stmt = prepare("delete from QL where currentPlayID=? and category=?");
    stmt.bindInt32(record.currentPlayID, 1);
    stmt.bindInt32(category, 2);
    return run(stmt);
}

bool LessonStore::removePlayRecordsOfCategory(std::int32_t category) {
    auto stmt = prepare("delete from QL where category=?");
    stmt.bindInt32(category, 1);
    return run(stmt);
}

std::vector<DownloadRecord> LessonStore::userDownloads() {
    auto& prefs = Preferences::standard();
    if (!prefs.contains("True_userid")) return {};  // nobody logged in: no user's rows
    auto stmt = prepare("select * from QLVideoDownload where userid=?");
    stmt.bindString(prefs.stringForKey("True_userid"), 1);
    return readAll<DownloadRecord>(stmt, [](const Statement& st) { return readDownload(st); });
}

std::vector<std::int64_t> LessonStore::userDownloadIds() {
    const auto user = loggedInUser();
    if (!user) return {};
    // Read through the (user, video) index and put in order here: sorting in SQL would build a
    // temporary tree, several times slower for a long list.
    auto stmt = prepare("select rowid from QLVideoDownload where userid=?");
    stmt.bindString(*user, 1);
    auto ids = readAll<std::int64_t>(stmt, [](const Statement& s) { return s.getInt64(0); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<DownloadListEntry> LessonStore::userDownloadList() {
    const auto user = loggedInUser();
    if (!user) return {};
    // In order here, as userDownloadIds does.
    auto stmt = prepare("select rowid, classid, status from QLVideoDownload where userid=?");
    stmt.bindString(*user, 1);
    auto entries = readAll<DownloadListEntry>(stmt, [](const Statement& s) {
        return DownloadListEntry{s.getInt64(0), text(s, 1), statusOf(text(s, 2)).status == DownloadStatus::Finished};
    });
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return entries;
}

std::vector<StoredDownload> LessonStore::userDownloadsToRun() {
    const auto user = loggedInUser();
    if (!user) return {};
    // Paused and finished rows wait for the user; every other status may run by itself.
    auto stmt = prepare("select rowid, * from QLVideoDownload where userid=? and status not in ('1','2') order by rowid");
    stmt.bindString(*user, 1);
    return readAll<StoredDownload>(stmt, readStoredDownload);
}

std::optional<StoredDownload> LessonStore::userDownloadOfVideo(const std::string& vid) {
    const auto user = loggedInUser();
    if (!user) return std::nullopt;
    auto stmt = prepare("select rowid, * from QLVideoDownload where userid=? and vid=?");
    stmt.bindString(*user, 1);
    stmt.bindString(vid, 2);
    auto rows = readAll<StoredDownload>(stmt, readStoredDownload);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::optional<DownloadRecord> LessonStore::downloadById(std::int64_t id) {
    auto stmt = prepare("select * from QLVideoDownload where rowid=?");
    stmt.bindInt64(id, 1);
    auto rows = readAll<DownloadRecord>(stmt, [](const Statement& s) { return readDownload(s); });
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<DownloadRecord> LessonStore::downloadsOfVideo(const std::string& uid, const std::string& vid) {
    auto stmt = prepare("select * from QLVideoDownload where  uid=? and  vid=?");
    stmt.bindString(uid, 1);
    stmt.bindString(vid, 2);
    return readAll<DownloadRecord>(stmt, [](const Statement& st) { return readDownload(st); });
}

bool LessonStore::addDownload(const std::string& uid, const std::string& vid, const std::string& userid,
                              DownloadStatus status, const std::string& title, const std::string& classid) {
    auto stmt = prepare("INSERT INTO QLVideoDownload  VALUES  (?,?,?,?,?,0,0,?)");
    stmt.bindString(userid, 1);
    stmt.bindString(vid, 2);
    stmt.bindString(uid, 3);
    stmt.bindString(title, 4);
    stmt.bindString(statusText(status, DownloadFailure::None), 5);
    stmt.bindString(classid, 6);
    return run(stmt);
}

bool LessonStore::updateDownloadRow(const std::string& /*uid*/, const std::string& vid, const std::string& userid,
                                    DownloadStatus status, const std::string& currentsize,
                                    const std::string& filetotalsize, DownloadFailure failure) {
    // The values are bound, never pasted into the text: a quote in an id must not rewrite other rows.
    auto byVideo = prepare("update  QLVideoDownload set userid=?,  status =? ,  currentsize =?,  filetotalsize =? "
                           "where   vid=?");
    byVideo.bindString(userid, 1);
    byVideo.bindString(statusText(status, failure), 2);
    byVideo.bindString(currentsize, 3);
    byVideo.bindString(filetotalsize, 4);
    byVideo.bindString(vid, 5);
    if (run(byVideo)) return true;
    // Rows of several users for one video cannot all take one user (the table refuses two rows
    // of a user for a video), which would lose this user's progress: write the user's own row.
    auto own = prepare("update  QLVideoDownload set  status =? ,  currentsize =?,  filetotalsize =? "
                       "where   vid=? and userid=?");
    own.bindString(statusText(status, failure), 1);
    own.bindString(currentsize, 2);
    own.bindString(filetotalsize, 3);
    own.bindString(vid, 4);
    own.bindString(userid, 5);
    return run(own);
}

bool LessonStore::deleteDownload(const std::string& /*uid*/, const std::string& vid, const std::string& userid) {
    auto stmt = prepare("delete from QLVideoDownload  where   vid=? and userid=?");
    stmt.bindString(vid, 1);
    stmt.bindString(userid, 2);
    return run(stmt);
}

std::vector<CatalogueEntry> LessonStore::categories() {
    auto stmt = prepare("select * from QLCourseCategory");
    return readAll<CatalogueEntry>(stmt, readCategory);
}

std::vector<CatalogueEntry> LessonStore::regions(const std::string& tableName) {
    if (!isPlainTableName(tableName)) return {};
    auto stmt = prepare("select * from " + tableName);
    return readAll<CatalogueEntry>(stmt, readCategory);
}

}  // namespace ql
