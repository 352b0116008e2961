/*
 * Reads and writes the plan's three tables in the local database. Every statement goes through
 * prepare, which makes the tables first, so any call also works on a database that lacks them.
 * Settings are one row per user, with the chosen courses as a JSON array; each course's lesson
 * list is kept as raw entries numbered by seq; study_plan_done keeps the first day each lesson was
 * seen studied.
 */
#include "study/PlanStore.h"

#include "api/ResponseDecoder.h"
#include "database/LocalDatabase.h"
#include "database/Transaction.h"

namespace ql::PlanStore {

void makeTables() {
    LocalDatabase::makeTables(
        {"CREATE TABLE IF NOT EXISTS study_plan (userid text PRIMARY KEY, exam text, exam_date text, minutes integer, "
         "courses text)",
         "CREATE TABLE IF NOT EXISTS study_plan_lesson (userid text, classid integer, seq integer, lessionsid integer, "
         "entry text, PRIMARY KEY (userid, classid, lessionsid))",
         "CREATE TABLE IF NOT EXISTS study_plan_done (userid text, lessionsid integer, day text, "
         "PRIMARY KEY (userid, lessionsid))"});
}

namespace {

Statement prepare(const std::string& sql) {
    // Runs before every statement; the CREATE TABLE IF NOT EXISTS statements leave existing tables
    // as they are.
    makeTables();
    return LocalDatabase::statementWithQuery(sql);
}

}  // namespace

std::optional<Settings> load(const std::string& userid) {
    if (userid.empty()) return std::nullopt;
    auto stmt = prepare("SELECT exam, exam_date, minutes, courses FROM study_plan WHERE userid = ?");
    stmt.bindString(userid, 1);
    // No row means the user has no plan.
    if (stmt.step() != Statement::kRow) return std::nullopt;
    Settings settings;
    settings.exam = stmt.getString(0).value_or("");
    const auto date = PlanDays::parse(stmt.getString(1).value_or(""));
    // An exam date that does not parse makes the whole plan read as missing.
    if (!date) return std::nullopt;
    settings.examDate = *date;
    settings.minutesPerDay = stmt.getInt32(2);
    // Parsed without exceptions: bad text gives a discarded value, which is not an array, so the
    // plan then has no courses; a NULL column reads as "[]".
    const auto courses = nlohmann::json::parse(stmt.getString(3).value_or("[]"), nullptr, false);
    if (courses.is_array())
        for (const auto& c : courses)
            if (c.is_object())
                settings.courses.push_back({c.value("classid", 0), c.value("userid", 0), c.value("title", std::string())});
    return settings;
}

bool save(const std::string& userid, const Settings& settings) {
    if (userid.empty()) return false;
    nlohmann::json courses = nlohmann::json::array();
    for (const auto& c : settings.courses)
        courses.push_back({{"classid", c.classId}, {"userid", c.classUserId}, {"title", c.title}});
    // userid is the primary key, so this overwrites the user's one plan row.
    auto stmt = prepare("INSERT OR REPLACE INTO study_plan (userid, exam, exam_date, minutes, courses) VALUES (?, ?, ?, ?, ?)");
    stmt.bindString(userid, 1);
    stmt.bindString(settings.exam, 2);
    stmt.bindString(PlanDays::text(settings.examDate), 3);
    stmt.bindInt32(settings.minutesPerDay, 4);
    stmt.bindString(courses.dump(), 5);
    return stmt.step() == Statement::kDone;
}

bool remove(const std::string& userid) {
    auto stmt = prepare("DELETE FROM study_plan WHERE userid = ?");
    stmt.bindString(userid, 1);
    return stmt.step() == Statement::kDone;
}

std::vector<CourseLesson> lessonsOf(const std::string& userid, std::int32_t classId) {
    // ORDER BY seq gives the lessons back in the order they were listed.
    auto stmt = prepare("SELECT entry FROM study_plan_lesson WHERE userid = ? AND classid = ? ORDER BY seq");
    stmt.bindString(userid, 1);
    stmt.bindInt32(classId, 2);
    std::vector<CourseLesson> lessons;
    while (stmt.step() == Statement::kRow) {
        // A NULL entry parses as a discarded value, which is not an object and is skipped.
        const auto entry = nlohmann::json::parse(stmt.getString(0).value_or(""), nullptr, false);
        if (entry.is_object()) lessons.push_back(ResponseDecoder::lesson(entry));
    }
    return lessons;
}

bool hasLessons(const std::string& userid, std::int32_t classId) {
    auto stmt = prepare("SELECT 1 FROM study_plan_lesson WHERE userid = ? AND classid = ? LIMIT 1");
    stmt.bindString(userid, 1);
    stmt.bindInt32(classId, 2);
    return stmt.step() == Statement::kRow;
}

bool replaceLessons(const std::string& userid, std::int32_t classId, const std::vector<nlohmann::json>& entries) {
    prepare("SELECT 1").step();  // the tables exist before the transaction begins
    Transaction transaction(LocalDatabase::shared());
    // Clearing the course first removes lessons that are no longer listed.
    auto clear = prepare("DELETE FROM study_plan_lesson WHERE userid = ? AND classid = ?");
    clear.bindString(userid, 1);
    clear.bindInt32(classId, 2);
    // Returns false before reaching commit; the transaction is never committed then.
    if (clear.step() != Statement::kDone) return false;
    int seq = 0;
    for (const auto& entry : entries) {
        auto insert = prepare(
            "INSERT OR REPLACE INTO study_plan_lesson (userid, classid, seq, lessionsid, entry) VALUES (?, ?, ?, ?, ?)");
        insert.bindString(userid, 1);
        insert.bindInt32(classId, 2);
        // seq counts from 0 in the order of `entries`; because the key is (userid, classid,
        // lessionsid), an id listed twice keeps only its later row and position.
        insert.bindInt32(seq++, 3);
        // The lesson id is read by decoding the entry, the same way lessonsOf reads it back.
        insert.bindInt32(ResponseDecoder::lesson(entry).lessionsid, 4);
        insert.bindString(entry.dump(), 5);
        if (insert.step() != Statement::kDone) return false;
    }
    return transaction.commit();
}

std::map<std::int32_t, std::string> studiedDays(const std::string& userid) {
    auto stmt = prepare("SELECT lessionsid, day FROM study_plan_done WHERE userid = ?");
    stmt.bindString(userid, 1);
    std::map<std::int32_t, std::string> days;
    while (stmt.step() == Statement::kRow) days[stmt.getInt32(0)] = stmt.getString(1).value_or("");
    return days;
}

bool markStudied(const std::string& userid, std::int32_t lessonId, const std::string& day) {
    // OR IGNORE keeps the day first stored for a lesson; later marks leave that row unchanged.
    auto stmt = prepare("INSERT OR IGNORE INTO study_plan_done (userid, lessionsid, day) VALUES (?, ?, ?)");
    stmt.bindString(userid, 1);
    stmt.bindInt32(lessonId, 2);
    stmt.bindString(day, 3);
    return stmt.step() == Statement::kDone;
}

}  // namespace ql::PlanStore
