#pragma once
// The notes users write while a lesson plays: each is kept with its lesson, the lesson's course
// and title, and the playing time it was written at, in the user's database under the user id it
// belongs to. Notes are the user's own work: logging out keeps them, and they are never thrown
// away with anything else.
//
//   CREATE TABLE lesson_note (id INTEGER PRIMARY KEY AUTOINCREMENT, userid text, classid integer,
//                             lessionsid integer, title text, position real, note text,
//                             created integer)
//
// Made on first use. The one owner of the notes: screens add through it and listen to it.

#include "platform/Listeners.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

struct LessonNote {
    std::int64_t id = 0;
    std::string userid;
    std::int32_t classId = 0;
    std::int32_t lessonId = 0;
    std::string lessonTitle;
    double position = 0;  // seconds into the lesson
    std::string text;
    std::int64_t created = 0;
};

class LessonNotes {
public:
    static constexpr std::size_t kMaxLength = 500;  // characters

    static LessonNotes& shared();

    // Keeps a note of the logged-in user; nothing when nobody is logged in, the text is blank
    // (it is kept without the blanks around it, cut at kMaxLength characters) or the database
    // cannot be written.
    std::optional<LessonNote> add(std::int32_t classId, std::int32_t lessonId, const std::string& lessonTitle,
                                  double position, const std::string& text);
    bool remove(std::int64_t id);
    // The logged-in user's notes of a course: lesson by lesson in the course's order, each
    // lesson's notes by playing time.
    std::vector<LessonNote> ofCourse(std::int32_t classId) const;
    // Every note of a user (all users' when `userid` is empty), course by course, as ofCourse.
    std::vector<LessonNote> ofUser(const std::string& userid) const;

    // "mm:ss", or "h:mm:ss" from an hour on.
    static std::string timeText(double seconds);

    [[nodiscard]] ObserverToken listen(std::function<void()> listener);

private:
    LessonNotes() = default;
    void changed();
    Listeners listeners_;
};

}  // namespace ql
