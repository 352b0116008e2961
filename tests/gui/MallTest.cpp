// The mall as a user meets it, offscreen against qinglan-service: the catalogue panels, the
// search box and the course lists they open.

#include "AppTest.h"
#include "ServiceControl.h"
#include "app/MainFrame.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/SearchBar.h"
#include "kit/StackedPanels.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseListScreen.h"
#include "mall/CourseRow.h"
#include "mall/CourseSearchScreen.h"
#include "mall/MallPanels.h"
#include "mall/MallScreen.h"
#include "mall/RegionPanel.h"
#include "mall/SubjectPanel.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::runUntil;

namespace {

class MallTest : public qltest::AppTest {
protected:
    NavigationStack* stack() { return app->navigationStack(); }
    std::string host() { return service.config().hosts.main; }
    std::vector<std::string> asked(const std::string& file) { return qltest::paramsSentTo(host(), file); }
    void fault(const std::string& file) {
        qltest::controlPost(host(), "/control/faults",
                            {{"host", "main"}, {"path", "/API/qlmobile/" + file}, {"dropAfterBytes", 0}, {"once", true}});
    }
    // Chooses rows of the three panels, as taps on them do, and returns the course list opened.
    CourseListScreen* choose(int category, int region, int subject) {
        MainFrame* main = app->mainFrame();
        main->showMall();
        main->mallPanels()->categories()->chooseRow(category);
        main->mallPanels()->regionPanel()->chooseRow(region);
        main->mallPanels()->subjectPanel()->chooseRow(subject);
        auto* list = qobject_cast<CourseListScreen*>(stack()->topScreen());
        EXPECT_TRUE(list);
        return list;
    }
    bool loaded(CourseListScreen* list) {
        return runUntil([&] { return !list->waitingView() && !list->pages().isLoading(); });
    }
};

TEST_F(MallTest, TheCataloguePanelsOpenTheCoursesOfTheChoicePageByPage) {
    // 国考 · 全国 · 面试
    CourseListScreen* list = choose(0, 0, 2);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), QStringLiteral("课程列表"));
    ASSERT_TRUE(loaded(list));
    EXPECT_EQ(asked("Classification_Search.php"), std::vector<std::string>{"CategoryId=1&ProvinceId=100&SubjectName=2"});
    ASSERT_EQ(list->courses().size(), 3u);
    const ql::CourseSummary& first = list->courses()[0];
    EXPECT_EQ(CourseRow::numberText(first), "10012");
    EXPECT_EQ(CourseRow::priceText(first), QStringLiteral("￥1280"));
    EXPECT_TRUE(CourseRow::lessonsText(first).endsWith(QStringLiteral(" 课时")));
    list->openCourseAt(0);
    auto* details = qobject_cast<CourseDetailsScreen*>(stack()->topScreen());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->netclassId(), "10012");
    stack()->popToRoot(false);

    // 国考 · 全国 · 全部: fifteen courses, ten to a page; the end of the list asks for the rest.
    list = choose(0, 0, 0);
    ASSERT_TRUE(loaded(list));
    EXPECT_EQ(list->courses().size(), 10u);
    list->listView()->scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return list->courses().size() == 15; }));
    ASSERT_TRUE(loaded(list));
    EXPECT_EQ(asked("Classification_Search.php").back(), "CategoryId=1&ProvinceId=100&SubjectName=0&&page=2");
    list->listView()->scrollToBottom();
    list->listView()->checkLastRow();
    // Whatever the end of the list set off has started once the loop has run it.
    ASSERT_TRUE(qltest::runPending());
    EXPECT_FALSE(list->pages().isLoading()) << "the last page said no more";
    EXPECT_EQ(asked("Classification_Search.php").size(), 3u);
    EXPECT_EQ(list->emptyLabel(), nullptr);
    stack()->popToRoot(false);

    // 国考 · 海关系统 · 面试 has no course.
    list = choose(0, 3, 2);
    ASSERT_TRUE(loaded(list));
    ASSERT_NE(list->emptyLabel(), nullptr);
    EXPECT_EQ(list->emptyLabel()->text(), QStringLiteral("当前条件检索结果为空"));
}

TEST_F(MallTest, SearchOpensACourseByItsNumberAndListsAnythingElse) {
    app->mainFrame()->showMall();
    app->mainFrame()->openSearch();
    auto* search = qobject_cast<CourseSearchScreen*>(stack()->topScreen());
    ASSERT_TRUE(search);
    struct Case {
        const char* typed;
        const char* course;  // the course opened, or null for a keyword list
        const char* keyword;
    } cases[] = {
        {"12345", "12345", nullptr},     {"１２３４５", "12345", nullptr}, {"123456", nullptr, "keyword=123456"},
        {"1234", nullptr, "keyword=1234"}, {"1234a", nullptr, "keyword=1234a"},
        {"申论&面试", nullptr, "keyword=申论＆面试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        search->searchBar()->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(search->searchBar()->field(), Qt::Key_Return);
        Screen* top = stack()->topScreen();
        if (c.course) {
            auto* details = qobject_cast<CourseDetailsScreen*>(top);
            ASSERT_TRUE(details);
            EXPECT_EQ(details->netclassId(), c.course);
        } else {
            auto* list = qobject_cast<CourseListScreen*>(top);
            ASSERT_TRUE(list);
            ASSERT_TRUE(loaded(list));
            EXPECT_EQ(asked("Keyword_Search.php").back(), c.keyword);
        }
        stack()->pop(false);
        ASSERT_EQ(stack()->topScreen(), search);
    }
    // The ampersand stayed inside the keyword, so the service found the course that has both.
    search->searchBar()->setText(QStringLiteral("申论A类"));
    QTest::keyClick(search->searchBar()->field(), Qt::Key_Return);
    auto* list = qobject_cast<CourseListScreen*>(stack()->topScreen());
    ASSERT_TRUE(list && loaded(list));
    ASSERT_EQ(list->courses().size(), 1u);
    EXPECT_EQ(CourseRow::numberText(list->courses()[0]), "20325");
    stack()->pop(false);
    // An empty box searches for nothing.
    search->searchBar()->setText(QStringLiteral("  "));
    QTest::keyClick(search->searchBar()->field(), Qt::Key_Return);
    EXPECT_EQ(stack()->topScreen(), search);
}

TEST_F(MallTest, AFailedPageKeepsTheRowsAndIsAskedForAgain) {
    CourseListScreen* list = choose(0, 0, 0);
    ASSERT_TRUE(list && loaded(list));
    ASSERT_EQ(list->courses().size(), 10u);

    fault("Classification_Search.php");
    list->listView()->scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return OverlayNotice::visible(window.get()) != nullptr; }));
    EXPECT_EQ(OverlayNotice::visible(window.get())->text(), QStringLiteral("数据请求失败,请稍后重试"));
    EXPECT_EQ(list->courses().size(), 10u);
    EXPECT_EQ(list->listView()->reloadButton(), nullptr);
    // Reaching the end again asks for the same page again.
    list->listView()->scrollToTop();
    list->listView()->scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return list->courses().size() == 15; }));
    const auto params = asked("Classification_Search.php");
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[1], params[2]);
}

}  // namespace
