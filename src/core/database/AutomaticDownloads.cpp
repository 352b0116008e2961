/*
 * Each function prepares its statement through prepare, which creates auto_download once per open
 * connection, binds the user id as parameter 1, then steps a write once or reads rows until none
 * are left.
 */
#include "database/AutomaticDownloads.h"

#include "database/LocalDatabase.h"

namespace ql::AutomaticDownloads {

namespace {

Statement prepare(const std::string& sql) {
    return LocalDatabase::statementWithQuery(
        sql, {"CREATE TABLE IF NOT EXISTS auto_download (userid text, vid text, lessonid integer, bytes integer, "
              "studied integer DEFAULT 0, PRIMARY KEY (userid, vid))"});
}

}  // namespace

bool add(const std::string& userId, const Mark& mark) {
    // An empty user or vid is refused without touching the database.
    if (userId.empty() || mark.vid.empty()) return false;
    // A second add for the same user and vid replaces the row: studied returns to 0, and the new
    // rowid sorts the mark as newest.
    auto stmt = prepare("INSERT OR REPLACE INTO auto_download (userid, vid, lessonid, bytes) VALUES (?, ?, ?, ?)");
    stmt.bindString(userId, 1);
    stmt.bindString(mark.vid, 2);
    stmt.bindInt32(mark.lessonId, 3);
    stmt.bindInt64(static_cast<std::int64_t>(mark.bytes), 4);
    return stmt.step() == Statement::kDone;
}

bool remove(const std::string& userId, const std::string& vid) {
    auto stmt = prepare("DELETE FROM auto_download WHERE userid = ? AND vid = ?");
    stmt.bindString(userId, 1);
    stmt.bindString(vid, 2);
    return stmt.step() == Statement::kDone;
}

bool markStudied(const std::string& userId, std::int32_t lessonId) {
    // Matches by lesson, so every vid of that lesson the user has marked is set.
    auto stmt = prepare("UPDATE auto_download SET studied = 1 WHERE userid = ? AND lessonid = ?");
    stmt.bindString(userId, 1);
    stmt.bindInt32(lessonId, 2);
    return stmt.step() == Statement::kDone;
}

std::vector<Mark> of(const std::string& userId) {
    auto stmt = prepare("SELECT vid, lessonid, bytes, studied FROM auto_download WHERE userid = ? ORDER BY rowid");
    stmt.bindString(userId, 1);
    std::vector<Mark> marks;
    while (stmt.step() == Statement::kRow)
        marks.push_back({stmt.getString(0).value_or(""), stmt.getInt32(1), static_cast<std::uint64_t>(stmt.getInt64(2)),
                         stmt.getInt32(3) != 0});
    return marks;
}

}  // namespace ql::AutomaticDownloads
