// The lesson player as the user meets it, offscreen against qinglan-service: a driven movie
// player stands in for video, except in the last test, which plays a served lesson with Qt
// Multimedia up to a decoded frame.

#include "AppTest.h"
#include "FakeMoviePlayer.h"
#include "GuiWait.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "courses/LessonPlayer.h"
#include "courses/LessonPlayerScreen.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "kit/Alert.h"
#include "kit/Animations.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/PlayerControls.h"
#include "kit/QtMainQueue.h"
#include "kit/MoviePlayer.h"
#include "platform/Preferences.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::FakeMoviePlayer;
using qltest::runUntil;

namespace {

// The expected video address in the first test is built from this URL's userid and vid values, as
// /file/<userid>/<vid>.mp4 on the configured video host.
const char* const kOpenUrl = "http://v.qinglanwx.cn/player/flashplayer?vid=VIDLONG0000000000000000000000001"
                             "&userid=UID0000000000001&autoStart=true";

// Each test opens its lesson on a fresh app window and checks it through the FakeMoviePlayer that
// the player creates, reached through FakeMoviePlayer::last.
class LessonPlayerTest : public qltest::AppTest {
protected:
    NavigationStack* stack() { return app->navigationStack(); }
    // Opens an open lesson as its list does, and waits for its player.
    LessonPlayer* open(const char* id) {
        // The lesson carries no time or finished flag of its own, so where playback starts comes
        // only from LessonPlayRecords under the class id.
        ql::Lesson lesson;
        lesson.classId = id;
        lesson.classTitle = "申论开班导学";
        lesson.classUrl = kOpenUrl;
        screen = new LessonPlayerScreen(lesson);
        stack()->push(screen, false);
        // Waiting for either a player or an alert keeps a refused lesson from running into the
        // timeout; in that case open() returns nullptr.
        runUntil([&] { return screen->player() != nullptr || Alert::visible(window.get()) != nullptr; });
        return screen->player();
    }
    bool closed() {
        // Both conditions are required: the window must be back in portrait, and the player screen
        // must no longer be on top.
        return runUntil([&] { return !window->isLandscape() && stack()->topScreen() != screen.data(); });
    }

    // A QPointer becomes null if the popped screen is deleted, so later comparisons with
    // topScreen() do not use a dangling pointer.
    QPointer<LessonPlayerScreen> screen;
};

}  // namespace

TEST_F(LessonPlayerTest, PlaysInLandscapeAndResumesWhereTheUserLeft) {
    LessonPlayer* player = open("501");
    ASSERT_TRUE(player);
    // Playing turns the 320 × 568 window to landscape. The player fills it below a 20-point strip,
    // so its height is 320 − 20 = 300.
    EXPECT_EQ(window->size(), QSize(568, 320));
    EXPECT_EQ(player->geometry(), QRect(0, 20, 568, 300));
    EXPECT_TRUE(stack()->isNavigationBarHidden());
    EXPECT_TRUE(player->isLoading()) << "the loading picture until the first frame";
    EXPECT_EQ(FakeMoviePlayer::last->source.toString().toStdString(),
              "http://" + ql::AppConfig::current().hosts.video + "/file/UID0000000000001/VIDLONG0000000000000000000000001.mp4");
    EXPECT_EQ(FakeMoviePlayer::last->position(), 0) << "a first play starts at 0";
    FakeMoviePlayer::last->showFrame();
    EXPECT_FALSE(player->isLoading());

    // The done button stores the position reached, here 754.3 s, as the lesson's currentTime.
    FakeMoviePlayer::last->seek(754.3);
    QTest::mouseClick(player->controls()->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_FALSE(stack()->isNavigationBarHidden());
    EXPECT_EQ(window->size(), QSize(320, 568));
    EXPECT_DOUBLE_EQ(ql::LessonPlayRecords::shared().recordOfLesson(501)->currentTime, 754.3);

    open("501");
    EXPECT_DOUBLE_EQ(FakeMoviePlayer::last->position(), 754.3) << "the next play resumes there";
    // A natural end sets isPlayFinished to 1, so the next open starts at 0 instead of at the saved
    // 754.3 s.
    FakeMoviePlayer::last->end(MoviePlayer::Ended);
    ASSERT_TRUE(closed());
    EXPECT_EQ(ql::LessonPlayRecords::shared().recordOfLesson(501)->isPlayFinished, 1);
    open("501");
    EXPECT_EQ(FakeMoviePlayer::last->position(), 0) << "a lesson watched to the end starts again";
}

TEST_F(LessonPlayerTest, ALessonThatFailsToLoadBringsTheBarsBackWithANotice) {
    open("502");
    // A playback error closes the player the same way done does, and the failure notice follows
    // within three seconds.
    FakeMoviePlayer::last->end(MoviePlayer::PlaybackError);
    ASSERT_TRUE(closed());
    EXPECT_FALSE(stack()->isNavigationBarHidden());
    ASSERT_TRUE(runUntil([&] { return OverlayNotice::visible(window.get()) != nullptr; }, 3000));
    EXPECT_EQ(OverlayNotice::visible(window.get())->text(), "此视频数据加载失败!");
}

TEST_F(LessonPlayerTest, WifiOnlyOnAMobileNetworkRefuses) {
    // On 3G with the wifi-only preference, the alert appears before any movie player is made, and
    // no play record is written.
    useNetwork("3g");
    EXPECT_EQ(open("503"), nullptr);
    Alert* alert = Alert::visible(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "当前没有WIFI网络!使用3G观看请更改设置");
    EXPECT_EQ(FakeMoviePlayer::last, nullptr);
    EXPECT_FALSE(window->isLandscape());
    // Pressing the alert's only button pops the refused screen.
    alert->button(0)->click();
    EXPECT_TRUE(runUntil([&] { return stack()->topScreen() != screen.data(); }));
    EXPECT_FALSE(ql::LessonPlayRecords::shared().recordOfLesson(503));
}

TEST_F(LessonPlayerTest, ControlsSpeedAndKeys) {
    LessonPlayer* player = open("504");
    auto* fake = FakeMoviePlayer::last;
    fake->showFrame();
    PlayerControls* controls = player->controls();
    EXPECT_TRUE(controls->isVisible());
    // Speed cycles through the choices and is kept for the next play.
    EXPECT_EQ(fake->rate, 1.0);
    // The clicks run 1.0 → 1.25, then one more choice, then 2, and after that the cycle wraps
    // round to 0.75.
    controls->rateButton()->click();
    EXPECT_EQ(fake->rate, 1.25);
    EXPECT_EQ(controls->rateButton()->text(), "1.25×");
    for (int i = 0; i < 3; ++i) controls->rateButton()->click();
    EXPECT_EQ(fake->rate, 0.75) << "after 2× comes 0.75×";
    // The chosen rate is kept outside the player, so lesson 505 at the end of the test opens at
    // 0.75.
    EXPECT_EQ(PlayerControls::storedRate(), 0.75);
    // A tap on the picture hides and shows the controls.
    QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(284, 150));
    EXPECT_FALSE(controls->isVisible());
    QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(284, 150));
    EXPECT_TRUE(controls->isVisible());
    // Keys: Space pauses and plays, arrows move ten seconds, Escape leaves.
    ASSERT_TRUE(fake->isPlaying());
    QTest::keyClick(player, Qt::Key_Space);
    EXPECT_FALSE(fake->isPlaying());
    QTest::keyClick(player, Qt::Key_Space);
    EXPECT_TRUE(fake->isPlaying());
    // From 100 s, Right gives 110 s and two Lefts give 90 s. 90 s is shown as 01:30, and the
    // fake's duration reads 30:00.
    fake->seek(100);
    QTest::keyClick(player, Qt::Key_Right);
    EXPECT_EQ(fake->position(), 110);
    QTest::keyClick(player, Qt::Key_Left);
    QTest::keyClick(player, Qt::Key_Left);
    EXPECT_EQ(fake->position(), 90);
    EXPECT_EQ(controls->elapsedLabel()->text(), "01:30");
    EXPECT_EQ(controls->totalLabel()->text(), "30:00");
    // Escape leaves the same way as the done button, and the 90 s it reached is saved.
    QTest::keyClick(player, Qt::Key_Escape);
    ASSERT_TRUE(closed());
    EXPECT_DOUBLE_EQ(ql::LessonPlayRecords::shared().recordOfLesson(504)->currentTime, 90);

    open("505");
    EXPECT_EQ(FakeMoviePlayer::last->rate, 0.75);
}

// The real player on a lesson the video host serves: the clip decodes to a picture. Only a
// machine without any multimedia backend is excused; a clip that does not decode fails.
TEST(LessonPlayerMedia, AServedLessonDecodesToAFrame) {
    // The test is skipped only when there is no backend; a clip that fails to decode still fails
    // the test.
    if (!MoviePlayer::backendAvailable()) GTEST_SKIP() << "this machine has no multimedia backend";
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    std::unique_ptr<MoviePlayer> engine(MoviePlayer::create(nullptr));
    MoviePlayer& player = *engine;
    bool failed = false;
    // Only a PlaybackError reason sets the flag, so any other finish keeps the wait going until a
    // frame arrives or the time runs out.
    QObject::connect(&player, &MoviePlayer::finished, [&](int reason) { failed = reason == MoviePlayer::PlaybackError; });
    player.setSource(QUrl(QString::fromStdString("http://" + service.config().hosts.video +
                                                 "/file/DLTESTUSER000001/DLTESTVIDEO00001.mp4")),
                     2.0);
    player.play();
    // A 20-second limit allows for fetching and decoding the served clip.
    ASSERT_TRUE(runUntil([&] { return !player.frame().isNull() || failed; }, 20000)) << "neither a frame nor an error";
    ASSERT_FALSE(failed) << "the served clip did not play";
    ASSERT_FALSE(player.frame().isNull());
    EXPECT_GT(player.frame().width(), 0);
    // A duration above 29 s confirms the full 30-second clip was probed, not just its first frame.
    EXPECT_TRUE(runUntil([&] { return player.duration() > 29.0; }, 5000)) << "the clip's 30 seconds";
}
