// The study plan: laying lessons over the days before an exam (a table of cases), and the plan's
// owner against qinglan-service and a real database: lists fetched and kept, lessons studied to
// their end rolling the plan on, and everything still there after a restart, with the service
// gone, and after a logout.

#include "ClientTest.h"
#include "account/Account.h"
#include "courses/LessonPlayback.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "download/LessonDownloads.h"
#include "download/PreDownloads.h"
#include "platform/RunLoop.h"
#include "study/PlanPreDownload.h"
#include "study/StudyPlan.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// A fixed day, so the table below does not depend on the real date; daysOf prints each laid day as
// its distance in days from it.
const PlanDays::Day kToday = *PlanDays::parse("2026-12-13");

// A course of lessons numbered from `firstId`, each of the given minutes.
PlanCourse course(std::int32_t classId, std::int32_t firstId, std::vector<int> minutes) {
    PlanCourse c{classId, "课程" + std::to_string(classId), {}};
    for (int m : minutes) {
        // Post-increment, so the first lesson takes firstId itself: course(1, 10, {45, 62, 58})
        // gives lessons 10, 11 and 12, and a 0 in `minutes` makes a lesson with no duration.
        const std::int32_t id = firstId++;
        c.lessons.push_back({classId, id, "第" + std::to_string(id) + "课", m});
    }
    return c;
}

// The laid days as "offset:id,id*|offset:id", "*" marking a lesson done.
std::string daysOf(const PlanLayout& layout) {
    std::ostringstream out;
    for (const auto& day : layout.days) {
        // Something already written means a day came before, so the bar goes between days; a
        // layout with no days prints "", which the cases that lay nothing expect.
        if (out.tellp() > 0) out << '|';
        out << (day.date - kToday).count() << ':';
        for (std::size_t i = 0; i < day.lessons.size(); ++i)
            out << (i ? "," : "") << day.lessons[i].lesson.lessonId << (day.lessons[i].done ? "*" : "");
    }
    return out.str();
}

// Reads lessionsid as it stands, so lesson order can be compared as a plain list of numbers.
std::vector<std::int32_t> idsOf(const std::vector<CourseLesson>& lessons) {
    std::vector<std::int32_t> ids;
    for (const auto& l : lessons) ids.push_back(l.lessionsid);
    return ids;
}

}  // namespace

TEST(PlanLayout, LaysLessonsOverTheDaysBeforeTheReviewWeek) {
    struct Case {
        const char* what;
        std::vector<PlanCourse> courses;
        int examInDays;
        int minutes;
        std::unordered_set<std::int32_t> doneBefore, doneToday;
        std::string days;
        std::string status;
    };
    // First case traced: 120 minutes a day; 45 + 62 = 107 fits and adding 58 would make 165, so
    // day 0 is 10,11; 58 + 40 = 98 fits and 55 more would not, so day 1 is 12,20; day 2 is 21. The
    // last study day is day 2 of 20, hence 18 days ahead. The days that can be laid are the exam's
    // distance less seven: 8 gives one, 10 gives three, 7 gives none.
    const std::vector<Case> cases = {
        {"two courses in their order, a day filled while lessons fit",
         {course(1, 10, {45, 62, 58}), course(2, 20, {40, 55})}, 20, 120, {}, {},
         "0:10,11|1:12,20|2:21", "按当前进度将在考前 18 天完成"},
        {"a lesson longer than a day takes a day of its own", {course(1, 10, {45, 150, 30})}, 30, 60, {}, {},
         "0:10|1:11|2:12", "按当前进度将在考前 28 天完成"},
        {"the last week is left for review: one study day at eight days", {course(1, 10, {30, 30, 30})}, 8, 60, {}, {},
         "0:10,11", "时间不够：还差 0.5 小时"},
        {"what does not fit is counted in hours, rounded up to a half",
         {course(1, 10, {60, 60, 60, 60, 90})}, 10, 60, {}, {}, "0:10|1:11|2:12", "时间不够：还差 2.5 小时"},
        {"once a lesson does not fit, no later one jumps the queue", {course(1, 10, {60, 90, 10})}, 8, 60, {}, {},
         "0:10", "时间不够：还差 2 小时"},
        {"lessons studied before today are left out: the rest rolls over to today",
         {course(1, 10, {60, 60, 60})}, 20, 60, {10}, {}, "0:11|1:12", "按当前进度将在考前 19 天完成"},
        {"lessons studied today stay on today, marked done", {course(1, 10, {60, 60, 60})}, 20, 60, {}, {10},
         "0:10*|1:11|2:12", "按当前进度将在考前 18 天完成"},
        {"a lesson studied ahead today joins today", {course(1, 10, {60, 60, 60})}, 20, 60, {}, {12},
         "0:10,12*|1:11", "按当前进度将在考前 19 天完成"},
        {"everything studied", {course(1, 10, {60, 60})}, 20, 60, {10}, {11}, "0:11*", "计划内的课程已全部学完"},
        {"no course", {}, 20, 60, {}, {}, "", "请选择要学习的已购课程"},
        {"courses whose lessons were never had", {course(1, 10, {})}, 20, 60, {}, {}, "",
         "所选课程的课时还没有取到，请联网后再试"},
        {"the exam is today", {course(1, 10, {60})}, 0, 60, {}, {}, "", "考试日期已过，请重新选择考试日期"},
        {"the exam was yesterday", {course(1, 10, {60})}, -1, 60, {}, {}, "", "考试日期已过，请重新选择考试日期"},
        {"seven days leave no study day", {course(1, 10, {60})}, 7, 60, {}, {}, "",
         "距考试已不足8天，最后一周留作复习，无法再排学习计划"},
    };
    // Each case runs from kToday with the exam the case's number of days away, and its `what`
    // names it on failure. In the fourth case 150 minutes are left over, 2.5 hours; in the fifth
    // 100 minutes are left over, 1.67 hours rounded up to 2. A lesson studied today stays on today
    // even past the day's minutes: 10 and 12* together make 120 of 60.
    for (const auto& c : cases) {
        PlanInput input{c.courses, c.doneBefore, c.doneToday, kToday, kToday + std::chrono::days(c.examInDays), c.minutes};
        const PlanLayout layout = layPlan(input);
        EXPECT_EQ(daysOf(layout), c.days) << c.what;
        EXPECT_EQ(layout.statusText(), c.status) << c.what;
    }

    // Lessons without a duration are named and left out; the others are laid.
    auto gaps = course(1, 10, {60, 0, 60});
    // Lesson 11 has no minutes, so 10 and 12 are laid and each fills a 60-minute day of its own.
    const PlanLayout laid = layPlan({{gaps}, {}, {}, kToday, kToday + std::chrono::days(20), 60});
    EXPECT_EQ(daysOf(laid), "0:10|1:12");
    EXPECT_EQ(laid.withoutDurationText(), "1 课没有时长，未排入计划：第11课");
    EXPECT_EQ(layPlan({{course(1, 10, {60})}, {}, {}, kToday, kToday + std::chrono::days(20), 60}).withoutDurationText(), "");
}

// Each test starts logged in as the demo account and ends by resetting the shared plan, so no
// plan, list or fetch carries into the next test.
class StudyPlanTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        logInDemoAccount();
    }
    void TearDown() override {
        StudyPlan::shared().reset();
        ClientTest::TearDown();
    }
    // Turns the loop until the shared plan stops fetching, giving up after 15 seconds; the tests
    // assert on what runUntil reports.
    bool fetched() { return queue.runUntil([] { return !StudyPlan::shared().isFetching(); }, 15s); }
    static StudyPlan::Settings demoPlan(PlanDays::Day today) {
        return {"国考", today + std::chrono::days(30), 120,
                {{10001, 20261, "2026国考笔试全程班（行测+申论）"}, {30001, 20261, "事业单位职业能力倾向测验精讲班"}}};
    }
    // Changes the current user by writing only the stored user id, with no login against the
    // service.
    static void logInAs(const char* userid) { Preferences::standard().setObject("True_userid", userid); }

    // Read from the real clock once, when the fixture is made, so every check in a test uses the
    // same day.
    const PlanDays::Day today = PlanDays::today();
    const PlanDays::Day tomorrow = today + std::chrono::days(1);
};

TEST_F(StudyPlanTest, SaveRefusesWhatCannotBePlanned) {
    struct Case {
        const char* what;
        std::function<void(StudyPlan::Settings&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no exam name", [](auto& s) { s.exam.clear(); }, "请选择或填写考试名称"},
        {"no course", [](auto& s) { s.courses.clear(); }, "请至少选择一门已购课程"},
        {"too few minutes", [](auto& s) { s.minutesPerDay = 20; }, "每天学习时间应在30到240分钟之间"},
        {"too many minutes", [](auto& s) { s.minutesPerDay = 300; }, "每天学习时间应在30到240分钟之间"},
        {"an exam past", [&](auto& s) { s.examDate = today - std::chrono::days(1); }, "考试日期已过，请重新选择考试日期"},
        {"an exam a week away", [&](auto& s) { s.examDate = today + std::chrono::days(7); },
         "距考试已不足8天，最后一周留作复习，无法再排学习计划"},
    };
    // Each case starts from an acceptable plan and changes one thing, so the refusal comes from
    // that change alone.
    for (const auto& c : cases) {
        auto settings = demoPlan(today);
        c.change(settings);
        EXPECT_EQ(StudyPlan::shared().save(settings, today), c.message) << c.what;
        EXPECT_FALSE(StudyPlan::shared().settings()) << c.what << ": nothing is stored";
    }
    // Eight days is the nearest exam accepted, seven being refused above; the save starts a fetch,
    // which the test waits out so it ends with none in flight.
    auto eightDays = demoPlan(today);
    eightDays.examDate = today + std::chrono::days(8);
    EXPECT_EQ(StudyPlan::shared().save(eightDays, today), "");
    ASSERT_TRUE(fetched());
}

TEST_F(StudyPlanTest, PlanOfServiceListsRollsOnAndSurvivesRestartOfflineAndLogout) {
    // Counts every call of the listener registered with the shared plan.
    int heard = 0;
    auto token = StudyPlan::shared().listen([&] { ++heard; });
    ASSERT_EQ(StudyPlan::shared().save(demoPlan(today), today), "");
    ASSERT_TRUE(fetched());
    EXPECT_FALSE(StudyPlan::shared().lastFetchFailed());
    EXPECT_GE(heard, 3) << "the plan, each course's list and the end are told";
    // The second course's lessons are known too, not only the first's.
    EXPECT_TRUE(StudyPlan::shared().knowsLessonsOf(30001));

    // 45 + 62 minutes fit in 120; 58 + 66 do not.
    const PlanLayout first = StudyPlan::shared().layout(today);
    ASSERT_EQ(first.problem, PlanLayout::Problem::None);
    EXPECT_EQ(first.lessonsLeft, 12 + 14) << "every lesson of both courses, past the first page";
    // 45 + 62 = 107 fits in 120, and 1000103's 58 would bring it to 165, so it goes to tomorrow.
    EXPECT_EQ(idsOf(StudyPlan::shared().lessonsOn(today)), (std::vector<std::int32_t>{1000101, 1000102}));
    EXPECT_EQ(idsOf(StudyPlan::shared().lessonsOn(tomorrow)), (std::vector<std::int32_t>{1000103}));
    // Tomorrow's lesson carries a download address, which the pre-download test below relies on.
    EXPECT_FALSE(textOf(StudyPlan::shared().lessonsOn(tomorrow).front().downLoadurl).empty()) << "fetchable ahead";
    EXPECT_TRUE(first.fits()) << first.statusText();

    // The first lesson is watched to its end today; the second is not.
    PlayRecord played;
    // Marked finished and stored, then announced as playback does; the plan's layout reflects it
    // on the next call.
    played.currentPlayID = 1000101;
    played.isPlayFinished = 1;
    LessonPlayRecords::shared().addPlayRecord(played);
    NotificationCenter::defaultCenter().post(LessonPlayback::kPlayedNotification);
    const PlanLayout studied = StudyPlan::shared().layout(today);
    // The layout's first day is today.
    const auto& todays = studied.days.front().lessons;
    ASSERT_EQ(todays.size(), 2u);
    EXPECT_TRUE(todays[0].done);
    EXPECT_FALSE(todays[1].done);
    // Tomorrow the second lesson rolls over to the front.
    const auto rolled = idsOf(StudyPlan::shared().lessonsOn(tomorrow, tomorrow));
    ASSERT_FALSE(rolled.empty());
    EXPECT_EQ(rolled.front(), 1000102);

    // A restart with the service gone: the plan and its lists are read back from the database.
    const std::string before = StudyPlan::shared().layout(tomorrow).statusText();
    // Dropping the in-memory plan and closing the shared database, with the service stopped, means
    // everything read after this comes from the database file.
    StudyPlan::shared().reset();
    LocalDatabase::closeSharedDatabase();
    service.stop();
    ASSERT_TRUE(StudyPlan::shared().settings());
    EXPECT_EQ(StudyPlan::shared().settings()->exam, "国考");
    EXPECT_EQ(idsOf(StudyPlan::shared().lessonsOn(tomorrow, tomorrow)), rolled);
    // A refresh with no service still has to end, or fetched() would fail.
    StudyPlan::shared().refreshLessons();
    ASSERT_TRUE(fetched());
    EXPECT_EQ(StudyPlan::shared().layout(tomorrow).statusText(), before) << "a refresh with no service keeps the lists";

    // Logging out takes the play records, not the plan; another user has a plan of their own.
    Account::logout();
    // With no user logged in there is no plan to read.
    EXPECT_FALSE(StudyPlan::shared().settings());
    logInAs("20262");
    EXPECT_FALSE(StudyPlan::shared().settings());
    // Back as the first user, the stored plan and its play record return, so the studied lesson
    // still drops out.
    logInAs("20261");
    ASSERT_TRUE(StudyPlan::shared().settings());
    EXPECT_EQ(idsOf(StudyPlan::shared().lessonsOn(tomorrow, tomorrow)), rolled) << "the lesson stays studied";
}

// Tomorrow's lessons are handed to the pre-downloads once a day, as automatic downloads; not at
// all with the pre-download setting off.
TEST_F(StudyPlanTest, TomorrowsLessonsArePreDownloadedOnceADay) {
    ASSERT_EQ(StudyPlan::shared().save(demoPlan(today), today), "");
    ASSERT_TRUE(fetched());
    LessonDownloads::shared().restore();  // as the app does at the start, before this
    // Clears the once-a-day mark, so an earlier run cannot make the first hand-over count 0.
    PlanPreDownload::forget();
    PreDownloads::setEnabled(false);
    EXPECT_EQ(PlanPreDownload::queueTomorrow(today), 0);
    PreDownloads::setEnabled(true);
    // Tomorrow holds one lesson, so one is handed over; the same day a second call hands over
    // none.
    EXPECT_EQ(PlanPreDownload::queueTomorrow(today), 1) << "lesson 1000103";
    EXPECT_EQ(PlanPreDownload::queueTomorrow(today), 0) << "handed over already today";
    // The handed-over lesson reaches the lesson downloads only once the pre-downloads have worked
    // it off.
    ASSERT_TRUE(queue.runUntil([] { return PreDownloads::shared().pending() == 0; }, 15s));
    const auto automatic = LessonDownloads::shared().automaticDownloads();
    ASSERT_EQ(automatic.size(), 1u);
    EXPECT_EQ(automatic.front().lessonId, 1000103);
    const auto courses = LessonDownloads::shared().courses();
    ASSERT_EQ(courses.size(), 1u);
    // The download is filed under the plan's first course, whose title comes from the plan
    // settings.
    EXPECT_EQ(courses.front().title, "2026国考笔试全程班（行测+申论）");
    // Drops the downloads and the mark so neither carries into later tests.
    LessonDownloads::shared().dropAll();
    PlanPreDownload::forget();
}
