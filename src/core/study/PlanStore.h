#pragma once
// What the study plan keeps in the user's database, every row under the user id it belongs to
// ("True_userid"), so that each user who logs in on the phone finds their own plan again:
//
//   CREATE TABLE study_plan (userid text PRIMARY KEY, exam text, exam_date text, minutes integer,
//                            courses text)          -- courses: [{"classid", "userid", "title"}]
//   CREATE TABLE study_plan_lesson (userid text, classid integer, seq integer, lessionsid integer,
//                                   entry text, PRIMARY KEY (userid, classid, lessionsid))
//                                   -- the lesson as the service listed it, for planning offline
//   CREATE TABLE study_plan_done (userid text, lessionsid integer, day text,
//                                 PRIMARY KEY (userid, lessionsid))
//                                   -- when a lesson was first seen studied to its end
//
// Made on first use, so that a database copied before they existed gains them.

#include "api/Records.h"
#include "study/PlanDays.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ql::PlanStore {

struct PlanCourseRef {
    std::int32_t classId = 0;
    std::int32_t classUserId = 0;
    std::string title;
};

struct Settings {
    std::string exam;
    PlanDays::Day examDate{};
    int minutesPerDay = 60;
    std::vector<PlanCourseRef> courses;  // in the order the user wants them studied
};

// The day stored for lessons studied before the plan knew of them: before any day of the plan.
inline constexpr const char* kBeforePlan = "";

// Makes the tables when they are missing.
void makeTables();

std::optional<Settings> load(const std::string& userid);
bool save(const std::string& userid, const Settings& settings);
bool remove(const std::string& userid);

// The lessons of a course as last listed, in order (raw entries of the lesson list).
std::vector<CourseLesson> lessonsOf(const std::string& userid, std::int32_t classId);
// Whether the course's lessons were ever listed.
bool hasLessons(const std::string& userid, std::int32_t classId);
// Replaces the course's lessons with `entries` (the lesson list's entries, in order), in one go.
bool replaceLessons(const std::string& userid, std::int32_t classId, const std::vector<nlohmann::json>& entries);

// Lesson id → the day it was first seen studied ("YYYY-MM-DD", or kBeforePlan).
std::map<std::int32_t, std::string> studiedDays(const std::string& userid);
bool markStudied(const std::string& userid, std::int32_t lessonId, const std::string& day);

}  // namespace ql::PlanStore
