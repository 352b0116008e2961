/*
 * Queues tomorrow's planned lessons for download ahead, each at most once per user and day.
 * queueTomorrow lays the plan for today, takes the next day's lessons that are not done and not
 * yet handed over, finds their video ids in the plan's stored lesson lists, names the plan's
 * courses in the download manager and queues the lessons. A file-local record of lesson ids handed
 * over, keyed by user and day, stops repeated calls from queueing them again until forget clears
 * it.
 */
#include "study/PlanPreDownload.h"

#include "courses/LessonVideo.h"
#include "download/LessonDownloads.h"
#include "download/PreDownloads.h"
#include "platform/Preferences.h"
#include "study/StudyPlan.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ql::PlanPreDownload {

namespace {

// The lessons handed over for one user and day: each is sized and queued once, however often
// the plan is asked.
struct HandedOver {
    std::string userAndDay;
    std::set<std::int32_t> lessons;
};
HandedOver& handedOver() {
    static HandedOver h;
    return h;
}

}  // namespace

int queueTomorrow(PlanDays::Day today) {
    if (!PreDownloads::enabled()) return 0;
    // The logged-in user's id; empty when nobody is logged in.
    const std::string user = Preferences::standard().stringForKey("True_userid");
    auto& plan = StudyPlan::shared();
    const auto settings = plan.settings();
    if (user.empty() || !settings) return 0;
    HandedOver& handed = handedOver();
    // The key joins the user id and the day's count since the epoch; a different user or day
    // starts an empty set.
    const std::string userAndDay = user + "@" + std::to_string(today.time_since_epoch().count());
    if (handed.userAndDay != userAndDay) handed = {userAndDay, {}};
    const PlanLayout laid = plan.layout(today);
    const PlanDay* tomorrow = laid.dayOf(today + std::chrono::days(1));
    if (!tomorrow) return 0;
    std::vector<PreDownloads::Lesson> lessons;
    for (const auto& entry : tomorrow->lessons) {
        if (entry.done || handed.lessons.count(entry.lesson.lessonId)) continue;
        const auto listed = plan.lesson(entry.lesson.lessonId);
        const auto ids = listed ? videoIdsOfLesson(*listed) : std::nullopt;
        // A lesson without video ids is not recorded as handed over, so a later call tries it
        // again.
        if (!ids) continue;
        handed.lessons.insert(entry.lesson.lessonId);
        lessons.push_back({*ids, entry.lesson.title, std::to_string(entry.lesson.classId), entry.lesson.lessonId});
    }
    const int count = static_cast<int>(lessons.size());
    // Courses are named only when at least one lesson is queued.
    if (!count) return 0;
    // The manager heads the rows with their course's name.
    for (const auto& course : settings->courses)
        LessonDownloads::shared().nameCourse(std::to_string(course.classId), course.title);
    PreDownloads::shared().queue(std::move(lessons));
    return count;
}

void forget() { handedOver() = {}; }

}  // namespace ql::PlanPreDownload
