// The bought courses as the user meets them, offscreen against qinglan-service with a driven
// movie player: the my-courses tab, a package's courses, a course's lessons played online or
// from their downloaded files, queued for download, and studied on from the last lesson.

#include "AppTest.h"
#include "ServiceControl.h"
#include "app/MainFrame.h"
#include "courses/LessonVideo.h"
#include "courses/CourseLessonRow.h"
#include "courses/LessonListScreen.h"
#include "courses/LessonPlayback.h"
#include "courses/LessonPlayer.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/MyCourseRow.h"
#include "courses/MyCoursesScreen.h"
#include "courses/PackageScreen.h"
#include "database/CourseStudyRecords.h"
#include "database/LessonPlayRecords.h"
#include "database/LessonStore.h"
#include "download/LessonDownloads.h"
#include "kit/Alert.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"
#include "protocol/ClockTexts.h"

#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::FakeMoviePlayer;
using qltest::runUntil;

namespace {

using State = ql::LessonDownloads::State;

class MyCoursesTest : public qltest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        logInDemoAccount();
    }
    void TearDown() override {
        ql::LessonDownloads::shared().dropAll();
        ql::CourseStudyRecords::shared().removeAll();
        AppTest::TearDown();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    std::string host() { return service.config().hosts.main; }
    // The parameter strings the service was sent for `file`, in order.
    std::vector<std::string> asked(const std::string& file) { return qltest::paramsSentTo(host(), file); }
    // A course's lessons, opened as the tab opens them, with its first page in.
    LessonListScreen* openLessons(int classId) {
        auto* screen = new LessonListScreen(QStringLiteral("国考笔试系统班"), classId, 20261, false);
        stack()->push(screen, false);
        EXPECT_TRUE(runUntil([&] { return !screen->lessons().empty(); }));
        return screen;
    }
    static int rowOf(LessonListScreen* screen, int lessonId) {
        const auto& lessons = screen->lessons();
        for (size_t i = 0; i < lessons.size(); ++i)
            if (lessons[i].lesson.lessionsid == lessonId) return static_cast<int>(i);
        return -1;
    }
    // Waits until the lesson of `row` is downloaded and the list shows it.
    bool downloaded(LessonListScreen* screen, int row) {
        return runUntil([&] { return screen->lessons()[row].download == State::Finished; }, 20000);
    }
    LessonPlayerScreen* topPlayer() { return qobject_cast<LessonPlayerScreen*>(stack()->topScreen()); }
    // Ends the play on the lesson player screen on top.
    void endPlay(int reason) {
        ASSERT_TRUE(runUntil([&] { return topPlayer() && topPlayer()->player(); }));
        QPointer<LessonPlayerScreen> player = topPlayer();
        FakeMoviePlayer::last->end(reason);
        ASSERT_TRUE(runUntil([&] { return stack()->topScreen() != player.data(); }));
    }
};

TEST_F(MyCoursesTest, TheTabListsTheBoughtCoursesAfreshOnEveryAppearance) {
    MainFrame* main = app->mainFrame();
    main->showMyCourses();
    MyCoursesScreen* tab = main->myCourses();
    ASSERT_TRUE(runUntil([&] { return tab->courses().size() == 3; }));
    EXPECT_EQ(asked("class.php"), std::vector<std::string>{"userid=20261&username=qinglan123"});
    const ql::MyCourse& first = tab->courses()[0];
    EXPECT_EQ(MyCourseRow::progressText(first), QStringLiteral("学习进度:35%"));
    EXPECT_EQ(MyCourseRow::lessonCountText(first), QStringLiteral("课长：12 课时"));
    EXPECT_EQ(tab->waitingView(), nullptr);

    // An error page in place of the answer neither empties the list nor passes for an update.
    qltest::controlPost(mainHost(), "/control/faults",
                        {{"host", "content"}, {"path", "/API/qlmobile/class.php"}, {"status500", true}, {"once", true}});
    main->showNews();
    main->showMyCourses();
    EXPECT_EQ(takeNotice(), QString::fromUtf8(PullToRefresh::kFailedText));
    EXPECT_EQ(tab->courses().size(), 3u);

    // Another user with no courses: the next appearance empties the list.
    const size_t asks = asked("class.php").size();
    ql::Preferences::standard().setObject("True_userid", "20263");
    main->showNews();
    main->showMyCourses();
    EXPECT_TRUE(runUntil([&] { return tab->courses().empty() && !tab->isLoading(); }));
    EXPECT_EQ(asked("class.php").size(), asks + 1);

    // Pulling the list asks again, a few seconds after it is let go.
    const size_t before = asked("class.php").size();
    tab->pullToRefresh()->beginRefreshing();
    EXPECT_TRUE(runUntil([&] { return asked("class.php").size() == before + 1; }, MyCoursesScreen::kRefreshDelayMs + 3000));
}

TEST_F(MyCoursesTest, APackageListsItsCoursesAndRemembersAStudyOfAMinute) {
    app->mainFrame()->showMyCourses();
    MyCoursesScreen* tab = app->mainFrame()->myCourses();
    ASSERT_TRUE(runUntil([&] { return tab->courses().size() == 3; }));
    // 10015 is the package; the others open their lessons under their own titles.
    tab->openCourseAt(1);
    auto* package = qobject_cast<PackageScreen*>(stack()->topScreen());
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->title(), QStringLiteral("选择模块"));
    ASSERT_TRUE(runUntil([&] { return package->courses().size() == 3; }));
    EXPECT_EQ(asked("lessonlist.php"), std::vector<std::string>{"userid=20261&classid=10015&"});
    package->openCourseAt(0);
    auto* lessons = qobject_cast<LessonListScreen*>(stack()->topScreen());
    ASSERT_NE(lessons, nullptr);
    EXPECT_TRUE(lessons->isPackageList());
    EXPECT_EQ(lessons->classId(), 10012);
    stack()->pop(false);

    // Left within a minute: nothing stored. Left after two: the visit, from when it opened.
    package->backButton()->click();
    EXPECT_FALSE(ql::CourseStudyRecords::shared().recordOfCourse(10015));
    tab->openCourseAt(1);
    package = qobject_cast<PackageScreen*>(stack()->topScreen());
    const std::string twoMinutesAgo = ql::ClockTexts::formatDate(ql::ClockTexts::nowMs() - 120000);
    package->setOpenedAt(twoMinutesAgo);
    package->backButton()->click();
    auto record = ql::CourseStudyRecords::shared().recordOfCourse(10015);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->classLastPlayTime, twoMinutesAgo);
    EXPECT_EQ(record->classLessonTitle, "选择模块");
    EXPECT_EQ(record->classLessonId, 0);

    tab->openCourseAt(0);
    lessons = qobject_cast<LessonListScreen*>(stack()->topScreen());
    ASSERT_NE(lessons, nullptr);
    EXPECT_EQ(lessons->title(), NavBarScreen::cutTitle(QString::fromStdString(ql::textOf(tab->courses()[0].classTitle))));
    EXPECT_FALSE(lessons->isPackageList());
}

TEST_F(MyCoursesTest, LessonsComePageByPageWithTheGrowingPagePart) {
    LessonListScreen* screen = openLessons(10001);
    EXPECT_EQ(screen->lessons().size(), 10u);
    EXPECT_EQ(screen->page(), 2);
    EXPECT_EQ(screen->requestParams(), "userid=20261&classid=10001&&page=2");
    EXPECT_FALSE(screen->isLastStudiedShown());
    ASSERT_NE(screen->managerButton(), nullptr);
    EXPECT_EQ(screen->managerButton()->size(), QSize(55, 55));
    screen->listView()->scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return screen->lessons().size() == 12u; }));
    EXPECT_EQ(asked("lessonlist.php"),
              (std::vector<std::string>{"userid=20261&classid=10001&", "userid=20261&classid=10001&&page=2"}));

    // A course without lessons says so.
    auto* empty = new LessonListScreen(QStringLiteral("空课程"), 10099, 20261, false);
    stack()->push(empty, false);
    EXPECT_TRUE(runUntil([&] { return empty->emptyLabel() != nullptr; }));
}

TEST_F(MyCoursesTest, ATapPlaysOnlineOnlyLessonsWithAVideoAddressOfTheRightLayout) {
    LessonListScreen* screen = openLessons(10001);
    struct Case {
        int lesson;
        bool plays;
    };
    // By address layout: "videoID" at 41 and "vid" at 41 play; "videoID" at 43 and "vid" at 48 do not.
    for (const Case& c : {Case{1000101, true}, Case{1000102, true}, Case{1000105, false}, Case{1000106, false},
                          Case{1000107, true}}) {
        SCOPED_TRACE(c.lesson);
        screen->openLessonAt(rowOf(screen, c.lesson));
        if (!c.plays) {
            EXPECT_EQ(takeNotice(), QStringLiteral("该视频还没有数据!"));
            EXPECT_EQ(stack()->topScreen(), screen);
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return topPlayer() && topPlayer()->player(); }));
        EXPECT_EQ(FakeMoviePlayer::last->source.scheme(), QStringLiteral("http"));
        endPlay(ql::LessonPlayback::UserExited);
    }
}

TEST_F(MyCoursesTest, AddingALessonTwiceQueuesItOnceAndRefusedAddsWriteNothing) {
    LessonListScreen* screen = openLessons(10001);
    const int row = rowOf(screen, 1000103);
    screen->addToDownloads(row);
    EXPECT_EQ(takeNotice(), QStringLiteral("成功加入下载"));
    EXPECT_NE(screen->lessons()[row].download, State::None);
    ASSERT_EQ(ql::LessonDownloads::shared().rows().size(), 1u);
    EXPECT_EQ(ql::LessonDownloads::shared().rows()[0]->record().classid, "10001");
    // The swipe action does the same, and knows the lesson is queued.
    screen->listView()->revealRowAction(row);
    ASSERT_NE(screen->listView()->rowActionButton(), nullptr);
    EXPECT_EQ(screen->listView()->rowActionButton()->text(), QStringLiteral("加入下载"));
    screen->listView()->rowActionButton()->click();
    EXPECT_EQ(takeNotice(), QStringLiteral("已在下载列表中"));
    EXPECT_EQ(ql::LessonDownloads::shared().rows().size(), 1u);

    // Download mode: the title says so and a tap queues instead of playing.
    screen->setDownloadMode(true);
    EXPECT_EQ(screen->title(), QStringLiteral("点击课程下载"));
    const QRect second = screen->listView()->visualRect(screen->listView()->model()->index(rowOf(screen, 1000104), 0));
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(takeNotice(), QStringLiteral("成功加入下载"));
    EXPECT_EQ(stack()->topScreen(), screen);
    screen->setDownloadMode(false);
    EXPECT_EQ(screen->title(), QStringLiteral("国考笔试系统班"));

    // Refused before anything is written: an address of no known layout, an account without an
    // id on the video platform.
    const size_t stored = ql::LessonStore().userDownloads().size();
    ql::CourseLesson junk = screen->lessons()[0].lesson;
    junk.fileurl = "http://v.qinglanwx.cn/player/flashplayer?file=lesson.mp4";
    EXPECT_FALSE(ql::videoIdsOfLesson(junk)) << "so it cannot be queued";
    ql::Preferences::standard().setObject("True_userid", "20261/../x");
    screen->addToDownloads(rowOf(screen, 1000108));
    EXPECT_EQ(takeNotice(), QStringLiteral("当前账号不能下载课程，请重新登录后再试"));
    ql::Preferences::standard().setObject("True_userid", "20261");
    EXPECT_EQ(ql::LessonStore().userDownloads().size(), stored);
}

TEST_F(MyCoursesTest, AQueuedLessonShowsHowItsDownloadStandsAsItGoes) {
    LessonListScreen* screen = openLessons(10001);
    const int row = rowOf(screen, 1000102);
    auto shown = [&] { return CourseLessonRow::downloadText(screen->lessons()[row]); };
    EXPECT_EQ(shown(), QString());
    qltest::controlPost(host(), "/control/faults", {{"host", "video"}, {"slowBytesPerSec", 400000}});
    screen->addToDownloads(row);
    EXPECT_EQ(shown(), QStringLiteral("等待")) << "queued, nothing arrived yet";

    // The percent climbs while it downloads, without the list being opened again.
    QSet<QString> percents;
    ASSERT_TRUE(runUntil([&] {
        if (shown().endsWith('%') && shown() != QStringLiteral("0%")) percents << shown();
        return percents.size() >= 3;
    }, 30000)) << percents.size();
    auto row0 = ql::LessonDownloads::shared().rows().at(0);
    row0->pauseButtonPressed();
    ASSERT_TRUE(runUntil([&] { return shown() == QStringLiteral("已暂停"); }));

    // A failure says so; going on again it finishes.
    qltest::controlPost(host(), "/control/reset", nlohmann::json::object());
    qltest::controlPost(host(), "/control/faults", {{"host", "video"}, {"status500", true}});
    row0->startButtonPressed();
    ASSERT_TRUE(runUntil([&] { return shown() == QStringLiteral("失败"); }, 10000));
    qltest::controlPost(host(), "/control/reset", nlohmann::json::object());
    row0->startButtonPressed();
    ASSERT_TRUE(runUntil([&] { return shown() == QStringLiteral("已下载"); }, 30000));
}

TEST_F(MyCoursesTest, ADownloadedLessonPlaysFromItsFileWithTheServiceGone) {
    LessonListScreen* screen = openLessons(10001);
    const int row = rowOf(screen, 1000101);
    screen->addToDownloads(row);
    ASSERT_TRUE(downloaded(screen, row));
    const auto file = ql::paths::caches() / "20261";
    const auto ids = ql::videoIdsOfLesson(screen->lessons()[row].lesson);
    ASSERT_TRUE(ids);

    // No network, WiFi only: the copy plays all the same, with no request and no alert.
    service.stop();
    useNetwork("none");
    ql::Preferences::standard().setObject("wifi", "ONLYWIFIISON");
    screen->openLessonAt(row);
    ASSERT_TRUE(runUntil([&] { return window->isLandscape(); }));
    EXPECT_EQ(FakeMoviePlayer::last->source, QUrl::fromLocalFile(QString::fromStdString((file / (ids->vid + ".mp4")).string())));
    EXPECT_EQ(Alert::visible(window.get()), nullptr);
    EXPECT_EQ(stack()->topScreen(), screen) << "no online player screen";
    FakeMoviePlayer::last->end(ql::LessonPlayback::Ended);
    ASSERT_TRUE(runUntil([&] { return !window->isLandscape(); }));
    EXPECT_TRUE(screen->isLastStudiedShown());
    // Watched to its end offline, the lesson counts as studied (for the study plan, the limit).
    const auto played = ql::LessonPlayRecords::shared().recordOfLesson(1000101);
    ASSERT_TRUE(played);
    EXPECT_TRUE(played->isPlayFinished);
    ql::Preferences::standard().removeObject("wifi");

    // Another user of the device does not see this copy; the file gone, the user is asked.
    ql::Preferences::standard().setObject("True_userid", "20262");
    EXPECT_EQ(ql::LessonDownloads::shared().state(*ids), State::None);
    ql::Preferences::standard().setObject("True_userid", "20261");
    std::filesystem::remove(file / (ids->vid + ".mp4"));
    EXPECT_EQ(ql::LessonDownloads::shared().state(*ids), State::Missing);
    screen->openLessonAt(row);
    Alert* ask = Alert::visible(window.get());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->buttons(), (QStringList{QStringLiteral("在线观看"), QStringLiteral("重新下载")}));
    ask->press(1);
    EXPECT_EQ(takeNotice(), QStringLiteral("成功加入下载"));
    const State again = ql::LessonDownloads::shared().state(*ids);
    EXPECT_TRUE(again == State::Queued || again == State::Failed) << "queued afresh, failing with the service gone";
}

TEST_F(MyCoursesTest, ContinueStudyingGoesOnFromTheLessonStudiedLast) {
    LessonListScreen* screen = openLessons(10001);
    const auto titleOf = [](LessonListScreen* list, int row) {
        return QString::fromStdString(ql::textOf(list->lessons()[row].lesson.lessionstitle));
    };
    const QString first = titleOf(screen, 0), second = titleOf(screen, 1);

    // Stopped halfway: the line names it and the button plays it again.
    screen->openLessonAt(0);
    endPlay(ql::LessonPlayback::UserExited);
    EXPECT_TRUE(screen->isLastStudiedShown());
    EXPECT_EQ(screen->lastStudiedTitle(), first);
    screen->continueStudying();
    ASSERT_TRUE(runUntil([&] { return topPlayer() != nullptr; }));
    EXPECT_EQ(screen->currentPlayId(), 1000101);

    // Watched to the end: the button goes on to the next lesson.
    endPlay(ql::LessonPlayback::Ended);
    screen->continueStudying();
    ASSERT_TRUE(runUntil([&] { return topPlayer() != nullptr; }));
    EXPECT_EQ(screen->currentPlayId(), 1000102);
    endPlay(ql::LessonPlayback::UserExited);
    EXPECT_EQ(screen->lastStudiedTitle(), second);

    // The record outlives the screen: a new list of the course shows the line at once.
    stack()->pop(false);
    LessonListScreen* again = openLessons(10001);
    EXPECT_TRUE(again->isLastStudiedShown());
    EXPECT_EQ(again->lastStudiedTitle(), second);

    // The last lesson, on the second page, watched to its end: a fresh list with only its
    // first page plays that lesson again.
    again->listView()->scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return again->lessons().size() == 12u; }));
    again->openLessonAt(11);
    endPlay(ql::LessonPlayback::Ended);
    stack()->pop(false);
    LessonListScreen* fresh = openLessons(10001);
    ASSERT_EQ(fresh->lessons().size(), 10u);
    fresh->continueStudying();
    ASSERT_TRUE(runUntil([&] { return topPlayer() != nullptr; }));
    EXPECT_EQ(fresh->currentPlayId(), 1000112);
    endPlay(ql::LessonPlayback::Ended);
    fresh->listView()->scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return fresh->lessons().size() == 12u; }));
    fresh->continueStudying();
    ASSERT_TRUE(runUntil([&] { return topPlayer() != nullptr; }));
    EXPECT_EQ(fresh->currentPlayId(), 1000112) << "the last lesson has no next one";
    endPlay(ql::LessonPlayback::UserExited);
}

}  // namespace

// "全部下载" in download mode: the question names the lessons and their size, and the answer
// queues every lesson not yet queued; asked again, the course is all there.
TEST_F(MyCoursesTest, DownloadingTheWholeCourseQueuesEveryLessonAfterTheQuestion) {
    LessonListScreen* screen = openLessons(10001);
    screen->addToDownloads(rowOf(screen, 1000103));
    EXPECT_EQ(takeNotice(), QStringLiteral("成功加入下载"));
    screen->setDownloadMode(true);
    auto* whole = screen->findChild<QPushButton*>("wholeCourseDownload");
    ASSERT_TRUE(whole && whole->isVisible());
    whole->click();
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 15000));
    Alert* question = Alert::visible(window.get());
    EXPECT_TRUE(question->title().startsWith(QStringLiteral("下载全部 11 课（共 "))) << question->title().toStdString();
    EXPECT_TRUE(question->title().endsWith(QStringLiteral(" GB）？")));
    question->press(1);
    EXPECT_EQ(takeNotice(), QStringLiteral("已加入下载 11 课"));
    EXPECT_EQ(ql::LessonDownloads::shared().count(), 12);
    EXPECT_EQ(stack()->topScreen(), screen) << "the app is still there, on the list";

    whole->click();
    EXPECT_TRUE(runUntil([&] {
        auto* shown = OverlayNotice::visible(window.get());
        return shown && shown->text() == QStringLiteral("本课程的课件都已在下载列表中");
    }, 15000)) << "after the sizing notice";
}
