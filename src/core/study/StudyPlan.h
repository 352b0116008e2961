#pragma once
// The one owner of the logged-in user's study plan: the exam, its date, the minutes a day and the
// courses chosen (PlanStore keeps them, per user), the lessons of those courses as the service
// last listed them, and which lessons were studied when. Screens ask it for the plan laid out
// for a day and listen to it; nobody else reads the plan's tables.
//
//   token = StudyPlan::shared().listen([this] { redraw(); });
//   const PlanLayout today = StudyPlan::shared().layout();
//
// A lesson counts as studied once its play record reached its end: the plan looks at the play
// records whenever a lesson play ends (and when asked), and notes the day it first saw the lesson
// studied. The lesson lists are asked for afresh by refreshLessons(); when that fails, the lists
// kept are used, so the plan works with no network. Lessons added to or removed from a course
// are laid in again the next time the plan is laid out, which is at every call.

#include "api/AnswerReceiver.h"
#include "platform/Listeners.h"
#include "study/PlanLayout.h"
#include "study/PlanStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class StudyPlan {
public:
    using Settings = PlanStore::Settings;
    using CourseRef = PlanStore::PlanCourseRef;

    static constexpr int kMinMinutes = 30;
    static constexpr int kMaxMinutes = 240;
    // The exams offered for a choice; the user may also name one of their own.
    static constexpr const char* kExams[] = {"国考", "省考", "事业单位", "选调生"};

    static StudyPlan& shared();

    // The logged-in user's plan, if they made one.
    std::optional<Settings> settings() const;
    // Checks and stores the plan, then asks for the lessons of its courses. The message of what
    // is wrong (no course, no exam name, minutes out of range, the exam past or under eight days
    // away), or empty once stored.
    std::string save(const Settings& settings, PlanDays::Day today = PlanDays::today());
    bool remove();

    // The plan laid out from `today`, as a plan would be with `settings` (the stored ones by default).
    PlanLayout layout(PlanDays::Day today = PlanDays::today()) const;
    PlanLayout preview(const Settings& settings, PlanDays::Day today = PlanDays::today()) const;
    // The lessons laid on `day` (as the plan stands today), in order, as the service listed them:
    // what is to be studied that day, and what may be fetched ahead for it.
    std::vector<CourseLesson> lessonsOn(PlanDays::Day day, PlanDays::Day today = PlanDays::today()) const;
    // A lesson of the plan's courses, as listed.
    std::optional<CourseLesson> lesson(std::int32_t lessonId) const;

    // Asks the service for the lesson lists of `courses` (by default the plan's), one course after
    // another, page by page; each list that comes whole replaces the one kept. Listeners hear of
    // each course that came, and of the end.
    void refreshLessons(std::vector<CourseRef> courses = {});
    bool isFetching() const { return fetch_ != nullptr; }
    // The last refresh could not have every list: the kept ones are in use.
    bool lastFetchFailed() const { return lastFetchFailed_; }
    // A lesson of any course whose list was had (bought courses shown on the plan's screen).
    std::optional<CourseLesson> listedLesson(std::int32_t classId, std::int32_t lessonId) const;
    // Whether the lessons of a course were ever had.
    bool knowsLessonsOf(std::int32_t classId) const;

    // Notes lessons whose play record reached its end as studied on `today`.
    void noteStudied(PlanDays::Day today = PlanDays::today());

    [[nodiscard]] ObserverToken listen(std::function<void()> listener);

    // Stops what is being fetched (a new user or data folder, tests); what is stored stays.
    void reset();

    class Fetch;

private:
    StudyPlan();
    PlanInput inputFor(const Settings& settings, PlanDays::Day today) const;
    void fetched(std::int32_t classId, std::optional<std::vector<nlohmann::json>> entries);
    void changed();
    // Marks what was studied to the end before the plan knew the lessons, so it is not laid.
    void noteStudiedBefore(const std::vector<CourseLesson>& lessons);

    std::unique_ptr<Fetch> fetch_;
    bool lastFetchFailed_ = false;
    Listeners listeners_;
    ObserverToken played_;
};

}  // namespace ql
