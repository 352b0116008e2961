/*
 * Keeps notes tied to a lesson's playing time in the local table lesson_note, for the user in the
 * preference "True_userid", and reads them back per course or per user. Every statement goes
 * through prepare, which creates the table when it is missing. The readers first make the plan
 * tables, because their order comes from them. add and remove tell the listeners only after a
 * successful write; reads never notify.
 */
#include "study/LessonNotes.h"

#include "database/LocalDatabase.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "study/PlanStore.h"

#include <cmath>
#include <cstdio>

namespace ql {

namespace {

Statement prepare(const std::string& sql) {
    return LocalDatabase::statementWithQuery(
        sql, {"CREATE TABLE IF NOT EXISTS lesson_note (id INTEGER PRIMARY KEY AUTOINCREMENT, userid text, classid integer, "
              "lessionsid integer, title text, position real, note text, created integer)"});
}

// Lessons in their course's order where the plan's lesson lists know it, else by id (which
// grows with the order lessons were added); each lesson's notes by playing time.
constexpr const char* kColumns =
    "SELECT n.id, n.userid, n.classid, n.lessionsid, n.title, n.position, n.note, n.created FROM lesson_note n ";
// The subquery takes the lesson's smallest seq across the user's plan lists. A lesson in no list
// gets NULL, which SQLite sorts before any number in ascending order; such lessons then fall back
// on lessionsid. id breaks ties at the same position.
constexpr const char* kOrder =
    " ORDER BY n.classid, (SELECT min(l.seq) FROM study_plan_lesson l WHERE l.userid = n.userid AND "
    "l.classid = n.classid AND l.lessionsid = n.lessionsid), n.lessionsid, n.position, n.id";

// Column indexes follow kColumns. A NULL text column becomes "".
std::vector<LessonNote> read(Statement& stmt) {
    std::vector<LessonNote> notes;
    while (stmt.step() == Statement::kRow) {
        LessonNote note;
        note.id = stmt.getInt64(0);
        note.userid = stmt.getString(1).value_or("");
        note.classId = stmt.getInt32(2);
        note.lessonId = stmt.getInt32(3);
        note.lessonTitle = stmt.getString(4).value_or("");
        note.position = stmt.getDouble(5);
        note.text = stmt.getString(6).value_or("");
        note.created = stmt.getInt64(7);
        notes.push_back(std::move(note));
    }
    return notes;
}

// All-blank text gives empty, which add rejects.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The first `count` characters of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    // Each step passes a lead byte and then its continuation bytes (10xxxxxx), so a cut never
    // splits a character. Example: "aé" with count 1 gives "a"; with count 2 it gives all three
    // bytes.
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

}  // namespace

LessonNotes& LessonNotes::shared() {
    static LessonNotes notes;
    return notes;
}

std::optional<LessonNote> LessonNotes::add(std::int32_t classId, std::int32_t lessonId, const std::string& lessonTitle,
                                           double position, const std::string& text) {
    LessonNote note;
    note.userid = Preferences::standard().stringForKey("True_userid");
    // The text is trimmed and cut to kMaxLength characters before the emptiness check. A class of
    // 0 is allowed, but a lesson of 0 is not.
    note.text = firstCharacters(trimmed(text), kMaxLength);
    if (note.userid.empty() || note.text.empty() || lessonId == 0) return std::nullopt;
    note.classId = classId;
    note.lessonId = lessonId;
    note.lessonTitle = lessonTitle;
    // A NaN, infinite or negative position is stored as 0.
    note.position = std::isfinite(position) && position > 0 ? position : 0;
    note.created = static_cast<std::int64_t>(Clock::now());
    auto insert = prepare(
        "INSERT INTO lesson_note (userid, classid, lessionsid, title, position, note, created) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bindString(note.userid, 1);
    insert.bindInt32(note.classId, 2);
    insert.bindInt32(note.lessonId, 3);
    insert.bindString(note.lessonTitle, 4);
    insert.bindDouble(note.position, 5);
    insert.bindString(note.text, 6);
    insert.bindInt64(note.created, 7);
    if (insert.step() != Statement::kDone) return std::nullopt;
    auto id = prepare("SELECT last_insert_rowid()");
    // If the id cannot be read, the note keeps its default id but is still returned.
    if (id.step() == Statement::kRow) note.id = id.getInt64(0);
    changed();
    return note;
}

bool LessonNotes::remove(std::int64_t id) {
    auto stmt = prepare("DELETE FROM lesson_note WHERE id = ? AND userid = ?");
    stmt.bindInt64(id, 1);
    stmt.bindString(Preferences::standard().stringForKey("True_userid"), 2);
    // kDone also comes when no row matched the id and user, so true means the delete ran, not that
    // a note existed. The user condition keeps notes of other users out of reach.
    const bool removed = stmt.step() == Statement::kDone;
    if (removed) changed();
    return removed;
}

std::vector<LessonNote> LessonNotes::ofCourse(std::int32_t classId) const {
    const std::string userid = Preferences::standard().stringForKey("True_userid");
    // With no signed-in user the result is empty and no query runs.
    if (userid.empty()) return {};
    PlanStore::makeTables();  // the lessons' order comes from the plan's lesson lists
    auto stmt = prepare(std::string(kColumns) + "WHERE n.userid = ? AND n.classid = ?" + kOrder);
    stmt.bindString(userid, 1);
    stmt.bindInt32(classId, 2);
    return read(stmt);
}

std::vector<LessonNote> LessonNotes::ofUser(const std::string& userid) const {
    PlanStore::makeTables();  // the lessons' order comes from the plan's lesson lists
    // An empty userid makes the first condition true, so every user's notes are returned.
    auto stmt = prepare(std::string(kColumns) + "WHERE ? = '' OR n.userid = ?" + kOrder);
    stmt.bindString(userid, 1);
    stmt.bindString(userid, 2);
    return read(stmt);
}

std::string LessonNotes::timeText(double seconds) {
    // Fractions are truncated, and NaN or negative values count as 0. Examples: 3725 gives
    // "1:02:05", 125 gives "02:05", -4 gives "00:00".
    const long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char out[32];
    if (total >= 3600) std::snprintf(out, sizeof out, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(out, sizeof out, "%02ld:%02ld", total / 60, total % 60);
    return out;
}

ObserverToken LessonNotes::listen(std::function<void()> listener) { return listeners_.add(std::move(listener)); }

// Runs every listener added through listen.
void LessonNotes::changed() { listeners_.tell(); }

}  // namespace ql
