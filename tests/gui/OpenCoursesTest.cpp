// The open-course tab against qinglan-service, offscreen: the kind bar, paging, the notices of
// an empty or failed list, and opening a lesson (with a driven movie player).

#include "AppTest.h"
#include "FakeMoviePlayer.h"
#include "GuiWait.h"
#include "ServiceControl.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "courses/CourseKindBar.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/OpenCoursesScreen.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "kit/Animations.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/PictureButton.h"
#include "kit/QtMainQueue.h"
#include "kit/ReloadButton.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::FakeMoviePlayer;
using qltest::runUntil;

namespace {

class OpenCoursesTest : public qltest::AppTest {
protected:
    MainFrame* main() { return app->mainFrame(); }
    OpenCoursesScreen* list() { return main()->openCourses(); }
    bool rows(size_t n) {
        return runUntil([&] { return list()->lessons().size() >= n && !list()->isLoading(); }, 10000);
    }
    std::string ids() {
        std::string out;
        for (const auto& l : list()->lessons()) out += ql::textOf(l.classId) + " ";
        return out;
    }
    void scrollToEnd() {
        list()->listView()->verticalScrollBar()->setValue(list()->listView()->verticalScrollBar()->maximum());
    }
    void fault(const nlohmann::json& body) {
        nlohmann::json f = body;
        f["host"] = "content";
        f["path"] = "/API/qlmobile/openclass_list.php";
        qltest::controlPost(service.config().hosts.main, "/control/faults", f);
    }

};

}  // namespace

TEST_F(OpenCoursesTest, KindsComePageByPageAndNeverMix) {
    main()->showOpenCourses();
    ASSERT_TRUE(main()->kindBar() && main()->kindBar()->isVisible());
    EXPECT_EQ(main()->kindBar()->chosen(), 0);
    ASSERT_TRUE(rows(10));
    EXPECT_EQ(list()->lessons().size(), 10u);
    EXPECT_EQ(list()->openUrl(), "openclassid=1&page=2");
    EXPECT_EQ(list()->page(), 2);
    // The last row asks for the next page, which is appended.
    scrollToEnd();
    ASSERT_TRUE(rows(11));
    EXPECT_EQ(list()->page(), 1) << "the second page is the last";
    EXPECT_EQ(list()->openUrl(), "openclassid=1&page=2");
    EXPECT_EQ(ids().substr(0, 4), "501 ");

    // Another kind empties the list and starts from its first page; a kind chosen while the
    // first one is still loading drops that answer.
    fault({{"delayMs", 800}, {"once", true}});
    main()->kindBar()->button(1)->click();
    EXPECT_TRUE(list()->lessons().empty());
    main()->kindBar()->button(3)->click();
    EXPECT_EQ(main()->kindBar()->chosen(), 3);
    EXPECT_EQ(main()->kindBar()->button(3)->normalPicture(), "button_ss_04.png");
    EXPECT_EQ(main()->kindBar()->button(0)->normalPicture(), "button_qq_01.png");
    ASSERT_TRUE(rows(10));
    // A request held back as long and asked for after 申论's: once its answer is in, so is 申论's.
    fault({{"delayMs", 800}, {"once", true}});
    qltest::askStraight("http://" + service.config().hosts.content + "/API/qlmobile/openclass_list.php");
    ASSERT_TRUE(qltest::runPending());
    EXPECT_EQ(ids().find("60"), std::string::npos) << ids();
    EXPECT_EQ(ids().substr(0, 4), "801 ");

    // The bar belongs to this tab only.
    main()->showNews();
    EXPECT_FALSE(main()->kindBar()->isVisible());
}

TEST_F(OpenCoursesTest, EmptyAndFailedListsSaySo) {
    main()->showOpenCourses();
    ASSERT_TRUE(rows(10));
    // A failure with rows on screen: a brief notice, and the rows stay.
    fault({{"dropAfterBytes", 0}, {"once", true}});
    scrollToEnd();
    ASSERT_TRUE(runUntil([&] {
        auto* notice = OverlayNotice::visible(window.get());
        return notice && notice->text() == "数据请求失败,请稍后重试";
    }));
    EXPECT_EQ(list()->lessons().size(), 10u);
    EXPECT_EQ(list()->reloadButton(), nullptr);

    // A kind without lessons says so, once however many empty answers come.
    list()->chooseKind(9);
    ASSERT_TRUE(runUntil([&] { return list()->emptyLabel() != nullptr; }));
    EXPECT_EQ(list()->emptyLabel()->text(), "该课程还没有课件");
    list()->chooseKind(9);
    ASSERT_TRUE(runUntil([&] { return !list()->isLoading(); }, 10000));
    int labels = 0;
    for (auto* l : list()->findChildren<QLabel*>())
        if (l->text() == "该课程还没有课件") ++labels;
    EXPECT_EQ(labels, 1);
}

TEST_F(OpenCoursesTest, ALessonOpensThePlayerOrSaysItHasNoVideo) {
    main()->showOpenCourses();
    ASSERT_TRUE(rows(10));
    scrollToEnd();
    ASSERT_TRUE(rows(11));
    const auto& lessons = list()->lessons();
    auto noVideo = std::find_if(lessons.begin(), lessons.end(), [](const ql::Lesson& l) { return ql::textOf(l.classUrl).empty(); });
    ASSERT_NE(noVideo, lessons.end());
    list()->openLessonAt(static_cast<int>(noVideo - lessons.begin()));
    auto* notice = OverlayNotice::visible(window.get());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "该视频还没有数据!");
    EXPECT_EQ(app->navigationStack()->topScreen(), main());

    // A tap on a row with a video plays it.
    list()->listView()->verticalScrollBar()->setValue(0);
    const QRect first = list()->listView()->visualRect(list()->listView()->model()->index(0, 0));
    QTest::mouseClick(list()->listView()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(runUntil([&] { return qobject_cast<LessonPlayerScreen*>(app->navigationStack()->topScreen()); }));
    ASSERT_TRUE(runUntil([&] { return FakeMoviePlayer::last != nullptr; }));
    EXPECT_TRUE(window->isLandscape());
}
