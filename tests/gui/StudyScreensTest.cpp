// The study plan and lesson notes as the user meets them, offscreen against qinglan-service: a
// note written over a paused lesson and played again from its time, and a plan made on its
// screen showing on 我的课程 and still there with the service stopped.

#include "AppTest.h"
#include "FakeMoviePlayer.h"
#include "GuiWait.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "courses/LessonListScreen.h"
#include "courses/LessonNotesPanel.h"
#include "courses/LessonPlayer.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/MyCoursesScreen.h"
#include "courses/NoteEditor.h"
#include "courses/StudyPlanHeader.h"
#include "courses/StudyPlanScreen.h"
#include "kit/GroupedList.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::FakeMoviePlayer;
using qltest::runUntil;

namespace {

// Each test starts the app with the demo account logged in; the helpers return the navigation
// stack and the lesson player screen on top of it, or null when another screen is on top.
class StudyScreensTest : public qltest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        logInDemoAccount();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    LessonPlayerScreen* topPlayer() { return qobject_cast<LessonPlayerScreen*>(stack()->topScreen()); }
};

}  // namespace

TEST_F(StudyScreensTest, ANoteKeepsItsTimeAndPlaysItsLessonFromThere) {
    auto* lessons = new LessonListScreen(QStringLiteral("国考笔试全程班"), 10001, 20261, false);
    stack()->push(lessons, false);
    // At least two lessons are needed because the lesson at index 1 is opened next.
    ASSERT_TRUE(runUntil([&] { return lessons->lessons().size() >= 2; }));
    lessons->openLessonAt(1);
    ASSERT_TRUE(runUntil([&] { return topPlayer() && topPlayer()->player(); }));
    LessonPlayer* player = topPlayer()->player();
    FakeMoviePlayer::last->showFrame();
    // Seeking to 125 gives the note a time to record; the same 125 is expected back when the note
    // is replayed.
    FakeMoviePlayer::last->seek(125);
    ASSERT_TRUE(player->noteButton());
    QTest::mouseClick(player->noteButton(), Qt::LeftButton);
    NoteEditor* editor = player->noteEditor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(FakeMoviePlayer::last->isPlaying()) << "the lesson waits while the note is written";
    // Return on the empty editor must not save a note, so the editor is expected to stay open.
    QTest::keyClick(editor->edit(), Qt::Key_Return);
    EXPECT_TRUE(player->noteEditor()) << "a blank note is not kept; the editor stays";
    editor->edit()->insert(QStringLiteral("语境分析三步"));
    QTest::keyClick(editor->edit(), Qt::Key_Return);
    EXPECT_TRUE(runUntil([&] { return !player->noteEditor(); }));
    EXPECT_TRUE(FakeMoviePlayer::last->isPlaying()) << "the lesson goes on";
    // A QPointer keeps the comparison valid even if the screen is deleted after `done()`.
    QPointer<LessonPlayerScreen> first = topPlayer();
    player->done();
    ASSERT_TRUE(runUntil([&] { return stack()->topScreen() != first.data(); }));

    lessons->showNotes(true);
    const auto& notes = lessons->notesPanel()->notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "语境分析三步");
    // The note is tied to the lesson it was written over, the one at index 1.
    EXPECT_EQ(notes[0].lessonId, lessons->lessons()[1].lesson.lessionsid);
    EXPECT_DOUBLE_EQ(notes[0].position, 125);
    lessons->notesPanel()->list()->tapRow(0, 1);  // the lesson's title, then its note
    ASSERT_TRUE(runUntil([&] { return topPlayer() && topPlayer()->player(); }));
    EXPECT_DOUBLE_EQ(FakeMoviePlayer::last->position(), 125) << "played from the note's time";
}

TEST_F(StudyScreensTest, APlanMadeOnItsScreenShowsOnTheTabAndWorksWithTheServiceStopped) {
    MainFrame* main = app->mainFrame();
    main->showMyCourses();
    MyCoursesScreen* tab = main->myCourses();
    // Three courses are listed on the tab, but only two are expected on the plan screen, since the
    // package is left out.
    ASSERT_TRUE(runUntil([&] { return tab->courses().size() == 3; }));
    EXPECT_TRUE(tab->planHeader()->countdownText().isEmpty()) << "no plan yet: the entry alone";

    tab->openStudyPlan();
    QPointer<StudyPlanScreen> screen = qobject_cast<StudyPlanScreen*>(stack()->topScreen());
    ASSERT_TRUE(screen);
    // The wait also covers the shared StudyPlan fetch, with a 15-second timeout, so the course
    // list is complete before it is read.
    ASSERT_TRUE(runUntil([&] { return screen->hasCourseList() && !ql::StudyPlan::shared().isFetching(); }, 15000));
    EXPECT_EQ(screen->boughtCourses().size(), 2u) << "the package is left out";
    EXPECT_FALSE(screen->save()) << "no course chosen";
    screen->toggleCourse(10001);
    screen->setMinutesPerDay(120);
    // An exam date 60 days away is what produces "距国考还有 60 天" in the countdown checked below.
    screen->setExamDate(QDate::currentDate().addDays(60));
    EXPECT_TRUE(screen->outlookText().startsWith(QStringLiteral("按当前进度将在考前"))) << screen->outlookText().toStdString();
    ASSERT_TRUE(screen->save());
    // Saving pops the screen and may delete it, so either a null QPointer or a different top
    // screen ends the wait.
    ASSERT_TRUE(runUntil([&] { return !screen || stack()->topScreen() != screen.data(); }));
    // The countdown joins the days left, today's lesson count (2, matching `todaysLessons`) and
    // the minutes for those lessons.
    EXPECT_EQ(tab->planHeader()->countdownText(), QStringLiteral("距国考还有 60 天 · 今日 2 课 · 约 107 分钟"));
    ASSERT_EQ(tab->planHeader()->todaysLessons().size(), 2u);
    EXPECT_GT(tab->listView()->geometry().top(), 0) << "the courses follow under the plan";

    // With the service gone, the plan's screen still shows the courses and the same plan.
    const QString outlook = tab->planHeader()->outlookText();
    service.stop();
    tab->openStudyPlan();
    auto* offline = qobject_cast<StudyPlanScreen*>(stack()->topScreen());
    ASSERT_TRUE(offline);
    // With the service stopped there is no fetch to wait for; the course list must come from what
    // is already stored.
    ASSERT_TRUE(runUntil([&] { return offline->hasCourseList(); }));
    EXPECT_EQ(offline->outlookText(), outlook);
}
