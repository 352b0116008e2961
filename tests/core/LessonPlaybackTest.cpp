// A play of a lesson around the media player: the WiFi-only rule, the play records, the end of a
// play and its notifications, and the study report, against the real service and database.

#include "ServiceControl.h"
#include "ClientTest.h"
#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "courses/LessonPlayback.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "platform/NetworkActivity.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "outbox/Outbox.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// Fixture for playback tests against the real service, using a run loop as its queue; every bars
// or played notification posted during a test is collected in posted, in the order posted.
class LessonPlaybackTest : public qltest::ClientTest<RunLoop> {
protected:
    // The network is set to "wifi" and the "wifi" preference is set, so the wifi-only rule is on
    // but lets plays start; a test that switches to "3g" sees the rule refuse.
    void SetUp() override {
        ClientTest::SetUp();
        useNetwork("wifi");
        Preferences::standard().setObject("username", "kaoshi2026");
        Preferences::standard().setObject("wifi", "ONLYWIFIISON");
        // Observers are registered after the base SetUp, so posted holds only notifications from
        // the test body; posted[0] is the first play's bars notification.
        for (const char* name : {LessonPlayback::kBarsNotification, LessonPlayback::kPlayedNotification})
            observers.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& n) { posted.push_back(n); }));
    }
    void TearDown() override {
        // The observer tokens go before the base teardown, while posted, which their callbacks
        // write to, still exists.
        observers.clear();
        ClientTest::TearDown();
    }
    static Lesson openLesson(const char* id, const std::string& url) {
        Lesson l;
        l.classId = id;
        // The title "null" checks that a play treats that string as an empty title.
        l.classTitle = "null";
        l.classUrl = url;
        return l;
    }
    static CourseLesson courseLesson(std::int32_t id) {
        CourseLesson l;
        l.lessionsid = id;
        l.lessionstitle = "开班导学";
        // The same file address is used for every bought lesson; only the id differs between
        // tests.
        l.fileurl = "http://v.qinglanwx.cn/player/flashplayer?vid=VID0000000000001&userid=UID0000000000001";
        return l;
    }
    // The study reports the service recorded. A report goes into the outbox as the play finishes
    // and leaves it once the service answered; once the outbox is empty the service has recorded
    // every report made.
    nlohmann::json studyReports() {
        // Waits up to 10 s for every queued report to be answered. On a timeout it records a
        // failure but still reads the service's records, so the count assertions that follow show
        // what did arrive.
        EXPECT_TRUE(queue.runUntil([] { return Outbox::shared().pending() == 0; }, 10s)) << "a report never got its answer";
        return qltest::controlGet(service.config().hosts.main, "/control/records?kind=student")["records"];
    }

    std::vector<ObserverToken> observers;
    std::vector<Notification> posted;
};

// The vid and userid parameters become the path of the play address: /file/<userid>/<vid>.mp4 on
// the video host.
const std::string kOpenUrl = "http://v.qinglanwx.cn/player/flashplayer?vid=VIDLONG0000000000000000000000001"
                             "&userid=UID0000000000001&autoStart=true";

}  // namespace

TEST_F(LessonPlaybackTest, RecordsResumeWhereTheUserLeftAndRestartAfterTheEnd) {
    auto first = LessonPlayback::forOpenLesson(openLesson("501", kOpenUrl));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), "") << "the title \"null\" is no title";
    EXPECT_EQ(first->address(), "http://" + AppConfig::current().hosts.video +
                                    "/file/UID0000000000001/VIDLONG0000000000000000000000001.mp4");
    // An open lesson sets the returncode preference to "1"; a bought lesson sets it to "0", as the
    // report test checks.
    EXPECT_EQ(Preferences::standard().stringForKey("returncode"), "1");
    // The first play is stored at 0 before playback starts.
    ASSERT_TRUE(LessonPlayRecords::shared().recordOfLesson(501));
    EXPECT_EQ(LessonPlayRecords::shared().recordOfLesson(501)->currentTime, 0);
    EXPECT_EQ(first->startPosition(), 0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].userInfo["hidden"], true);

    // The first finish stores 754.3 and shows the bars again. The second call is ignored, so only
    // two more notifications arrive (three in all) and the stored position stays 754.3.
    first->finish(LessonPlayback::UserExited, 754.3);
    first->finish(LessonPlayback::Ended, 0);  // a play ends once
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[1].name, LessonPlayback::kBarsNotification);
    EXPECT_EQ(posted[1].userInfo["hidden"], false);
    EXPECT_EQ(posted[2].name, LessonPlayback::kPlayedNotification);
    // Reads the store directly rather than through LessonPlayRecords, to show the position reached
    // the database and not only memory.
    auto stored = LessonStore().playRecordsOfCategory(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].currentTime, 754.3);
    EXPECT_EQ(stored[0].isPlayFinished, 0);

    auto second = LessonPlayback::forOpenLesson(openLesson("501", kOpenUrl));
    // A play that was left unfinished resumes where it stopped. Once a play ends with Ended, the
    // record is marked finished and the next play starts again at 0.
    EXPECT_DOUBLE_EQ(second->startPosition(), 754.3);
    second->finish(LessonPlayback::Ended, 1800);
    EXPECT_EQ(LessonPlayRecords::shared().recordOfLesson(501)->isPlayFinished, 1);
    EXPECT_EQ(LessonPlayback::forOpenLesson(openLesson("501", kOpenUrl))->startPosition(), 0);
}

TEST_F(LessonPlaybackTest, AFailedOpenLessonKeepsItsPlaceAndSaysSo) {
    auto play = LessonPlayback::forOpenLesson(openLesson("502", "http://no.video/here"));
    ASSERT_TRUE(play);
    // Without vid or userid in the URL both path parts are empty, yet a play is still made.
    EXPECT_EQ(play->address(), "http://" + AppConfig::current().hosts.video + "/file//.mp4");
    // A PlaybackError end still saves the position, 12.5, and the bars notification (posted[1])
    // carries playbackError set to true.
    play->finish(LessonPlayback::PlaybackError, 12.5);
    EXPECT_TRUE(play->endedWithError());
    EXPECT_EQ(posted.at(1).userInfo["playbackError"], true);
    EXPECT_DOUBLE_EQ(LessonPlayRecords::shared().recordOfLesson(502)->currentTime, 12.5);
}

TEST_F(LessonPlaybackTest, WifiOnlyRefusesAMobileNetwork) {
    useNetwork("3g");
    EXPECT_TRUE(LessonPlayback::wifiOnlyRefuses());
    // A refusal creates no play object, posts no notification and stores no record, for open and
    // bought lessons alike.
    EXPECT_FALSE(LessonPlayback::forOpenLesson(openLesson("503", kOpenUrl)));
    EXPECT_FALSE(LessonPlayback::forCourseLesson(courseLesson(1000101)));
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(LessonPlayRecords::shared().recordOfLesson(503));
    Preferences::standard().setObject("wifi", "");
    EXPECT_TRUE(LessonPlayback::forOpenLesson(openLesson("503", kOpenUrl)));
}

// The report is due when more than four whole minutes have passed since the play began, however
// the play straddles the hour; a refused or failed report changes nothing.
TEST_F(LessonPlaybackTest, StudyReportAfterMoreThanFourMinutes) {
    // Times are in whole minutes since an epoch of 0. The play ends 59 s into its end minute, so
    // only the count of whole minutes decides. For example, 10 to 14 lasts 4 min 59 s but counts
    // 14 − 10 = 4 minutes, which is not more than four, so no report is sent.
    struct Case {
        const char* what;
        long long startMinute, endMinute;
        bool reported;
    };
    const Case cases[] = {
        {"10 to 15", 10, 15, true},
        {"10 to 14", 10, 14, false},
        {"58 to 03 of the next hour", 58, 63, true},
        {"an hour and four minutes", 10, 74, true},
    };
    // Every case reuses the same lesson id, and reports build up on the service, so expected
    // counts the reports made so far across cases.
    std::int32_t id = 1000101;
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        long long nowMs = c.startMinute * 60000;
        // The clock lambda captures nowMs by reference, so moving nowMs forward before finish sets
        // the time the play ends.
        auto play = LessonPlayback::forCourseLesson(courseLesson(id), [&] { return nowMs; });
        ASSERT_TRUE(play);
        EXPECT_EQ(Preferences::standard().stringForKey("returncode"), "0");
        nowMs = c.endMinute * 60000 + 59000;
        play->finish(LessonPlayback::UserExited, 300);
        EXPECT_EQ(Outbox::shared().pending(), c.reported ? 1 : 0) << "a due report is on its way as the play ends";
        if (c.reported) ++expected;
        auto reports = studyReports();
        ASSERT_EQ(reports.size(), expected);
        if (c.reported) {
            EXPECT_EQ(reports.back()["data"]["lessonid"], std::to_string(id));
            EXPECT_EQ(reports.back()["data"]["username"], "kaoshi2026");
        }
        EXPECT_DOUBLE_EQ(LessonPlayRecords::shared().recordOfLesson(id)->currentTime, 300);
    }
    // A refused report (the service answers 500) shows nothing and is kept until the service
    // takes it.
    Outbox::shared().reset(50ms);
    // Makes the main host answer the study report path with a 500, so the report is refused and
    // stays in the outbox.
    qltest::controlPost(mainHost(), "/control/faults", {{"host", "main"}, {"path", "/API/qlmobile/student.php"}, {"status500", true}});
    long long nowMs = 0;
    auto play = LessonPlayback::forCourseLesson(courseLesson(id), [&] { return nowMs; });
    nowMs = 6 * 60000;
    play->finish(LessonPlayback::UserExited, 301);
    // The predicate is never true, so this just runs the loop for 300 ms to let delivery be
    // attempted and refused.
    queue.runUntil([] { return false; }, 300ms);
    EXPECT_EQ(Outbox::shared().pending(), 1);
    EXPECT_EQ(qltest::controlGet(mainHost(), "/control/records?kind=student")["records"].size(), expected);
    EXPECT_DOUBLE_EQ(LessonPlayRecords::shared().recordOfLesson(id)->currentTime, 301);
    // Clearing the fault lets the kept report through; studyReports then waits for the outbox to
    // drain and finds one more report.
    qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object());
    EXPECT_EQ(studyReports().size(), expected + 1);
}

// Answers of other requests carrying a returncode below 1 while a bought lesson plays flip the
// play-mode flag, but they do not end the play, lose its place or mark it watched.
TEST_F(LessonPlaybackTest, StrayAnswersDoNotEndAPlay) {
    auto play = LessonPlayback::forCourseLesson(courseLesson(1000102));
    ASSERT_TRUE(play);
    auto request = ApiRequest::create();
    // An unrelated request whose answer carries a returncode; the lesson list host and parameters
    // are only a way to get such an answer.
    request->getUrl(Endpoints::apiUrl(Host::Main, "lessonlist.php", "userid=20262&classid=10001&"));
    queue.runUntil([&] { return !request->isLoading(); }, 10s);
    EXPECT_EQ(Preferences::standard().stringForKey("returncode"), "1") << "the flag is handed over as before";
    EXPECT_FALSE(play->isFinished());
    // The bars stay hidden and no new notification is posted, because the stray answer did not end
    // the play.
    EXPECT_TRUE(play->barsHidden());
    EXPECT_EQ(posted.size(), 1u);
    play->finish(LessonPlayback::UserExited, 42);
    EXPECT_DOUBLE_EQ(LessonPlayRecords::shared().recordOfLesson(1000102)->currentTime, 42);
    EXPECT_EQ(LessonPlayRecords::shared().recordOfLesson(1000102)->isPlayFinished, 0);
}

TEST_F(LessonPlaybackTest, ABoughtLessonWithoutAnIdStoresNothingButStillEnds) {
    auto play = LessonPlayback::forCourseLesson(courseLesson(0));
    ASSERT_TRUE(play);
    play->finish(LessonPlayback::UserExited, 10);
    EXPECT_EQ(posted.size(), 3u) << "the bars come back";
    // The record made at 0 when the play opened stays at 0; the finish with position 10 is not
    // written for id 0.
    EXPECT_EQ(LessonPlayRecords::shared().recordOfLesson(0)->currentTime, 0) << "only the first record";
}
