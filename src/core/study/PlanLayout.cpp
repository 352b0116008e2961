/*
 * Lays a study plan over days and turns it into messages. layPlan checks the dates first, then
 * walks every lesson once in course order: lessons done before today are dropped, lessons done
 * today go on today, and the rest fill the newest day until the next would pass the daily minutes.
 * A new day opens only while days remain before the review week; after that, every later lesson
 * counts as overflow. dayOf and the text methods only read the finished layout.
 */
#include "study/PlanLayout.h"

namespace ql {

const PlanDay* PlanLayout::dayOf(PlanDays::Day day) const {
    for (const auto& d : days)
        if (d.date == day) return &d;
    return nullptr;
}

std::string hoursText(int minutes) {
    // Rounds up to whole halves: 61 minutes give (61 + 29) / 30 = 3 halves, "1.5"; 60 give 2
    // halves, "1"; 0 gives "0".
    const int halves = (minutes + 29) / 30;
    return std::to_string(halves / 2) + (halves % 2 ? ".5" : "");
}

std::string PlanLayout::statusText() const {
    switch (problem) {
    case Problem::NoCourses: return "请选择要学习的已购课程";
    case Problem::NoLessons: return "所选课程的课时还没有取到，请联网后再试";
    case Problem::ExamPast: return "考试日期已过，请重新选择考试日期";
    case Problem::ExamTooSoon: return "距考试已不足8天，最后一周留作复习，无法再排学习计划";
    case Problem::None: break;
    }
    if (overflowMinutes > 0) return "时间不够：还差 " + hoursText(overflowMinutes) + " 小时";
    if (lessonsLeft == 0) return "计划内的课程已全部学完";
    // Days from the last day with lessons to the exam: finishing on the 10th for an exam on the
    // 20th gives 10.
    return "按当前进度将在考前 " + std::to_string((exam - finishDay).count()) + " 天完成";
}

std::string PlanLayout::withoutDurationText() const {
    if (withoutDuration.empty()) return {};
    std::string names;
    // Only the first three titles are named, joined by "、", with "等" when there are more.
    for (size_t i = 0; i < withoutDuration.size() && i < 3; ++i) names += (i ? "、" : "") + withoutDuration[i];
    if (withoutDuration.size() > 3) names += "等";
    return std::to_string(withoutDuration.size()) + " 课没有时长，未排入计划：" + names;
}

PlanLayout layPlan(const PlanInput& input) {
    PlanLayout out;
    out.exam = input.exam;
    // An exam 10 days ahead gives daysToExam 10 and studyDays 3.
    out.daysToExam = static_cast<int>((input.exam - input.today).count());
    out.studyDays = out.daysToExam - PlanLayout::kReviewDays;
    if (input.courses.empty()) return out.problem = PlanLayout::Problem::NoCourses, out;
    if (out.daysToExam <= 0) return out.problem = PlanLayout::Problem::ExamPast, out;
    // studyDays below 1 means the exam is 1 to 7 days away.
    if (out.studyDays < 1) return out.problem = PlanLayout::Problem::ExamTooSoon, out;

    bool anyLesson = false;
    // A non-positive daily time counts as 1 minute, so every lesson then takes a day of its own.
    const int perDay = input.minutesPerDay > 0 ? input.minutesPerDay : 1;
    // Starts with today alone, so lessons done today and the first lesson to lay always have a
    // day; days left empty are dropped at the end.
    std::vector<PlanDay> laid(1, PlanDay{input.today, {}, 0});
    bool overflowing = false;  // from the first lesson that does not fit on, none does: the order holds
    for (const auto& course : input.courses) {
        for (const auto& lesson : course.lessons) {
            anyLesson = true;
            // Lessons done before today are neither counted as left nor laid.
            if (input.doneBeforeToday.contains(lesson.lessonId)) continue;
            const bool done = input.doneToday.contains(lesson.lessonId);
            if (!done) ++out.lessonsLeft;
            // A lesson without a duration still counts as left when not done, but is never laid.
            if (lesson.minutes <= 0) {
                if (!done) out.withoutDuration.push_back(lesson.title);
                continue;
            }
            if (done) {
                laid.front().lessons.push_back({lesson, true});
                laid.front().minutes += lesson.minutes;
                continue;
            }
            PlanDay* day = &laid.back();
            // A lesson joins the newest day when that day is empty (so a lesson longer than a day
            // still gets one) or when it fits: with 60 minutes a day, a day holding 45 turns away
            // a 20-minute lesson.
            if (overflowing || (!day->lessons.empty() && day->minutes + lesson.minutes > perDay)) {
                // laid.size() is the number of days opened from today, so a new day opens only
                // while it stays under studyDays; once one lesson overflows, every later one does
                // too, however short.
                if (overflowing || static_cast<int>(laid.size()) >= out.studyDays) {
                    overflowing = true;
                    out.overflowMinutes += lesson.minutes;
                    continue;
                }
                laid.push_back(PlanDay{input.today + std::chrono::days(laid.size()), {}, 0});
                day = &laid.back();
            }
            day->lessons.push_back({lesson, false});
            day->minutes += lesson.minutes;
        }
    }
    // Holds only when no course has a single lesson; if all were done before today, there is no
    // problem but no days either.
    if (!anyLesson) return out.problem = PlanLayout::Problem::NoLessons, out;
    for (auto& day : laid)
        if (!day.lessons.empty()) out.days.push_back(std::move(day));
    if (!out.days.empty()) out.finishDay = out.days.back().date;
    return out;
}

}  // namespace ql
