/*
 * Stores course titles per user in download_course; each function prepares through prepare, which
 * creates the table once per open connection, and binds the user id as parameter 1.
 */
#include "database/DownloadCourses.h"

#include "database/LocalDatabase.h"

namespace ql::DownloadCourses {

namespace {

Statement prepare(const std::string& sql) {
    return LocalDatabase::statementWithQuery(
        sql, {"CREATE TABLE IF NOT EXISTS download_course (userid text, classid text, title text, PRIMARY KEY (userid, classid))"});
}

}  // namespace

bool name(const std::string& userId, const std::string& classId, const std::string& title) {
    // An empty user, course or title is refused without touching the database.
    if (userId.empty() || classId.empty() || title.empty()) return false;
    // The (userid, classid) key makes a second title for a course replace the first.
    auto stmt = prepare("INSERT OR REPLACE INTO download_course (userid, classid, title) VALUES (?, ?, ?)");
    stmt.bindString(userId, 1);
    stmt.bindString(classId, 2);
    stmt.bindString(title, 3);
    return stmt.step() == Statement::kDone;
}

std::map<std::string, std::string> of(const std::string& userId) {
    auto stmt = prepare("SELECT classid, title FROM download_course WHERE userid = ?");
    stmt.bindString(userId, 1);
    std::map<std::string, std::string> titles;
    while (stmt.step() == Statement::kRow) titles[stmt.getString(0).value_or("")] = stmt.getString(1).value_or("");
    return titles;
}

}  // namespace ql::DownloadCourses
