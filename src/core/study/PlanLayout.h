#pragma once
// Laying a study plan over the days up to an exam: a pure function of the plan's courses, what
// has been studied, today and the exam date, so that it can be checked with a table of cases.
//
// The lessons go in their courses' order (the courses in the order chosen) over the study days,
// from today to the eighth day before the exam: the last week before the exam is for review. A
// day takes lessons while their durations fit its minutes; a lesson longer than a whole day takes
// a day of its own. Lessons studied before today are left out, so what was not done on a past day
// rolls over to today; lessons studied today stay on today (or join it, when studied ahead),
// marked done, so that today's list does not shift as the user works through it. What does not fit before the review week is
// counted, and the plan says how many hours are missing.

#include "study/PlanDays.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace ql {

struct PlanLesson {
    std::int32_t classId = 0;
    std::int32_t lessonId = 0;
    std::string title;
    int minutes = 0;  // 0: the lesson has no duration
};

struct PlanCourse {
    std::int32_t classId = 0;
    std::string title;
    std::vector<PlanLesson> lessons;  // in the course's order
};

struct PlanInput {
    std::vector<PlanCourse> courses;
    std::unordered_set<std::int32_t> doneBeforeToday;
    std::unordered_set<std::int32_t> doneToday;
    PlanDays::Day today;
    PlanDays::Day exam;
    int minutesPerDay = 60;
};

struct PlanDay {
    struct Entry {
        PlanLesson lesson;
        bool done = false;
    };
    PlanDays::Day date;
    std::vector<Entry> lessons;
    int minutes = 0;
};

struct PlanLayout {
    // Why no plan could be laid; None when it was.
    enum class Problem { None, NoCourses, NoLessons, ExamPast, ExamTooSoon };

    // The days of review before the exam, which the plan leaves free.
    static constexpr int kReviewDays = 7;

    Problem problem = Problem::None;
    std::vector<PlanDay> days;                 // study days that have lessons, from today
    std::vector<std::string> withoutDuration;  // titles of lessons left out for want of a duration
    int studyDays = 0;                         // today up to the review week
    int daysToExam = 0;
    int lessonsLeft = 0;                       // not done, laid or not
    int overflowMinutes = 0;                   // lessons that do not fit before the review week
    PlanDays::Day exam{};
    PlanDays::Day finishDay{};                 // the last day with lessons

    bool fits() const { return problem == Problem::None && overflowMinutes == 0; }
    // The plan's day `day`, or nothing when no lessons are laid on it.
    const PlanDay* dayOf(PlanDays::Day day) const;
    // The message of a plan that could not be laid, or the outlook of one that was:
    // "按当前进度将在考前 d 天完成", "时间不够：还差 x 小时", or that everything is done.
    std::string statusText() const;
    // What is said of lessons left out for want of a duration; empty when there are none.
    std::string withoutDurationText() const;
};

PlanLayout layPlan(const PlanInput& input);

// Hours of `minutes`, rounded up to a half hour: "2", "2.5".
std::string hoursText(int minutes);

}  // namespace ql
