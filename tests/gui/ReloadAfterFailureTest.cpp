// A load that fails with nothing on screen covers the screen with a button that asks again; a tap
// on it, once the service answers, brings the rows. One table over every screen that loads so,
// each opened as the app opens it against qinglan-service.

#include "AppTest.h"
#include "ServiceControl.h"
#include "app/MainFrame.h"
#include "courses/LessonListScreen.h"
#include "courses/MyCoursesScreen.h"
#include "courses/OpenCoursesScreen.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/ReloadButton.h"
#include "kit/StackedPanels.h"
#include "kit/WaitingView.h"
#include "mall/CourseDetailsHeader.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseListScreen.h"
#include "mall/MallPanels.h"
#include "mall/MallScreen.h"
#include "mall/RegionPanel.h"
#include "mall/SubjectPanel.h"
#include "news/ArticleScreen.h"
#include "news/NewsHomeScreen.h"
#include "news/NewsListScreen.h"
#include "orders/OrderDetailsScreen.h"
#include "orders/OrderListScreen.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::runUntil;

namespace {

// A screen opened by a case, its first load failing.
struct FailedScreen {
    // The test body polls this repeatedly. It must return null until the failed load has put up
    // its cover, and null again once a good answer has taken the cover away.
    std::function<QAbstractButton*()> reloadButton;  // the cover that asks again; null when there is none
    // Used as the predicate of runUntil after the tap. It turns true only once the good answer has
    // reached the screen.
    std::function<bool()> rowsShown;                 // what a good answer shows is there
    // No-op defaults let a case leave the last checks out. FailedScreen is filled by position,
    // though, so a case that needs only checkReloaded still writes the two before it as empty
    // lambdas.
    std::function<void()> checkFailed = [] {};       // the case's own look at the failure
    std::function<void()> checkTapped = [] {};       // ... right after the tap
    std::function<void()> checkReloaded = [] {};     // ... and at what the reload brought
};

// ReloadCase::open takes the fixture by reference, and the fixture names ReloadCase in its base,
// so the class has to be declared before both.
class ReloadAfterFailureTest;

struct ReloadCase {
    const char* screen;
    // Null means no launch fault. In the table, only NewsHome sets one.
    nlohmann::json faultAtLaunch;  // a switch the app already meets as it starts, if any
    // Runs in the test body, after the app is up. It installs the case's own faults, drives the
    // app to the screen and returns the probes that the test then uses.
    std::function<FailedScreen(ReloadAfterFailureTest&)> open;
};

// gtest prints a parameter this way in its messages. Only the screen name is written, so each
// message names the case.
std::ostream& operator<<(std::ostream& os, const ReloadCase& c) { return os << c.screen; }

class ReloadAfterFailureTest : public qltest::AppTest, public ::testing::WithParamInterface<ReloadCase> {
public:
    using AppTest::logInDemoAccount;
    using AppTest::takeNotice;

    // Order matters: a launch fault is posted before AppTest::SetUp starts the app, because the
    // requests the app makes as it starts are the ones meant to fail.
    void SetUp() override {
        if (!GetParam().faultAtLaunch.is_null()) fail(GetParam().faultAtLaunch);
        AppTest::SetUp();
    }
    std::string host() const { return service.config().hosts.main; }
    // ASSERT_ inside a void helper leaves only this helper. The test goes on, with the failure
    // recorded.
    void fail(const nlohmann::json& fault) {
        ASSERT_EQ(qltest::controlPost(host(), "/control/faults", fault).response.status, 200);
    }
    // Answers to `file` fail on their way: the connection drops before the first byte.
    void drop(const char* hostKind, const char* file, bool once = true) {
        // The path is the fixed API prefix followed by the file. dropAfterBytes 0 closes the
        // connection before a byte of the answer; `once` is passed on to the service as given.
        fail({{"host", hostKind}, {"path", std::string("/API/qlmobile/") + file}, {"dropAfterBytes", 0}, {"once", once}});
    }
    // The enciphered requests the service answered for `file`, as "host params".
    std::vector<std::string> asked(const std::string& file) {
        // Goes through the service's whole request log and keeps only the entries for `file`, in
        // the log's order. Every fault and the log are cleared at the reset before the tap, so
        // after it NewsHome expects exactly {"main typeid=2000"}.
        std::vector<std::string> out;
        for (const auto& r : qltest::apiRequests(host()))
            if (r["file"] == file) out.push_back(r["host"].get<std::string>() + " " + r["params"].get<std::string>());
        return out;
    }
    MainFrame* main() { return app->mainFrame(); }
    NavigationStack* stack() { return app->navigationStack(); }
    template <typename T>
    T* push(T* screen) {
        // Returns the same pointer it was given, so a case can construct, push and keep the screen
        // in one expression.
        stack()->push(screen, false);
        return screen;
    }
};

// A list's cover: the button over the whole list, and the brief notice of the failure, which stays.
void expectListCover(ListView* list, QWidget* screen, const QString& notice) {
    ReloadButton* reload = list->reloadButton();
    // The cover's text and geometry are checked together. A geometry equal to list->rect() means
    // the button fills the whole list.
    EXPECT_EQ(reload->text(), QStringLiteral("数据请求失败，点击重新加载"));
    EXPECT_EQ(reload->geometry(), list->rect());
    // ASSERT first, so the next line never dereferences a null notice.
    ASSERT_TRUE(OverlayNotice::visible(screen));
    EXPECT_EQ(OverlayNotice::visible(screen)->text(), notice) << "the brief notice stays";
}

// Each entry holds the screen name, the launch fault (or null) and the lambda that opens the
// screen with its load failing.
const ReloadCase kCases[] = {
    {"NewsHome", {{"host", "*"}, {"path", "/API/"}, {"dropAfterBytes", 0}},  // nothing stored and no answers
     [](ReloadAfterFailureTest& t) {
         // The launch fault matches every host and every path under /API/, so the home screen's
         // first load fails with nothing to show.
         NewsHomeScreen* home = t.main()->newsHome();
         return FailedScreen{
             [=] { return home->listView()->reloadButton(); },
             [=] { return home->recommendedNews().size() == 10 && home->headlineNews().size() == 3; },
             [=] { expectListCover(home->listView(), home, "数据更新异常"); },
             [] {},
             [&t] { EXPECT_EQ(t.asked("headline.php"), std::vector<std::string>{"main typeid=2000"}); }};
     }},
    {"NewsColumnList", nullptr,
     [](ReloadAfterFailureTest& t) {
         // Not marked once, so every consult.php answer keeps failing until the reset in the test
         // body.
         t.fail({{"host", "*"}, {"path", "/API/qlmobile/consult.php"}, {"dropAfterBytes", 0}});
         NewsHomeScreen* home = t.main()->newsHome();
         // chooseColumn takes an int while indexOf returns a size type, hence the cast. indexOf
         // gives -1 if the name is absent.
         home->chooseColumn(static_cast<int>(home->names().indexOf(QStringLiteral("行测"))));
         NewsListScreen* list = home->columnScreen(ql::NewsColumns::Screen::WrittenTest);
         EXPECT_TRUE(list);
         return FailedScreen{
             [=] { return list && !list->isLoading() ? list->listView()->reloadButton() : nullptr; },
             [=] { return !list->records().empty() && !list->isLoading(); },
             [=] { expectListCover(list->listView(), list, "数据更新失败"); },
             [] {},
             [&t] { EXPECT_EQ(t.asked("consult.php"), std::vector<std::string>{"main typeid=1826"}); }};
     }},
    {"MallCourseList", nullptr,
     [](ReloadAfterFailureTest& t) {
         t.drop("main", "Classification_Search.php");
         MainFrame* main = t.main();
         main->showMall();
         main->mallPanels()->categories()->chooseRow(0);  // 国考 · 全国 · 全部
         main->mallPanels()->regionPanel()->chooseRow(0);
         main->mallPanels()->subjectPanel()->chooseRow(0);
         // qobject_cast gives null if the top screen is another type. The probes below guard
         // against that before use.
         auto* list = qobject_cast<CourseListScreen*>(t.stack()->topScreen());
         EXPECT_TRUE(list);
         return FailedScreen{[=] { return list ? list->listView()->reloadButton() : nullptr; },
                             [=] { return list->courses().size() == 10; },
                             [=] { EXPECT_EQ(list->waitingView(), nullptr); }};
     }},
    {"OpenCourses", nullptr,
     [](ReloadAfterFailureTest& t) {
         t.drop("content", "openclass_list.php");
         t.main()->showOpenCourses();
         OpenCoursesScreen* list = t.main()->openCourses();
         return FailedScreen{[=] { return list->reloadButton(); },
                             [=] { return list->lessons().size() >= 10 && !list->isLoading(); },
                             [=] { EXPECT_TRUE(list->lessons().empty()); }};
     }},
    {"MyCourses", nullptr,
     [](ReloadAfterFailureTest& t) {
         // The log-in comes before the drop, so the log-in's own requests are answered normally.
         t.logInDemoAccount();
         t.drop("content", "class.php");
         t.main()->showMyCourses();
         MyCoursesScreen* tab = t.main()->myCourses();
         return FailedScreen{[=] { return tab->listView()->reloadButton(); },
                             [=] { return tab->courses().size() == 3; },
                             [&t] { EXPECT_EQ(t.takeNotice(), QStringLiteral("数据更新失败，请稍后重试。")); }};
     }},
    {"CourseLessons", nullptr,
     [](ReloadAfterFailureTest& t) {
         t.logInDemoAccount();
         t.drop("main", "lessonlist.php");
         // The reload is checked by row count alone: rowsShown waits for exactly 8 lessons.
         auto* lessons = t.push(new LessonListScreen(QStringLiteral("国考"), 10012, 20261, false));
         return FailedScreen{[=] { return lessons->listView()->reloadButton(); },
                             [=] { return lessons->lessons().size() == 8u; }};
     }},
    {"Article", nullptr,
     [](ReloadAfterFailureTest& t) {
         // What the start asked for is in, so that the indicator is the article's alone.
         NewsHomeScreen* home = t.main()->newsHome();
         EXPECT_TRUE(runUntil([&] { return !home->recommendedNews().empty() && !t.main()->versionChecking(); }, 10000));
         ql::NetworkActivity::reset();
         t.drop("main", "consult_article_mobStyle.php");
         auto* article = new ArticleScreen();
         article->setConsultid(QStringLiteral("30001"));
         article->setConsulttypeid(QStringLiteral("2000"));
         article->setConsulttitle(QStringLiteral("标题"));
         t.push(article);
         return FailedScreen{
             [=] { return article->reloadButton(); },
             [=] { return !article->records().empty(); },
             [=] {
                 // ASSERT, so the checks of the label below never reach a null label.
                 ASSERT_TRUE(article->failureLabel());
                 EXPECT_EQ(article->failureLabel()->text(), "数据请求失败，点击重新加载");
                 EXPECT_EQ(article->failureLabel()->geometry(), QRect(35, 180, 240, 20));
                 // The failure label and the cover are checked at fixed rectangles.
                 EXPECT_EQ(article->reloadButton()->geometry(), QRect(0, -10, 320, 524));
                 EXPECT_FALSE(article->waitingView()->isVisible());
                 // A count of 0 after the failure shows that the article's request gave back its
                 // share of the indicator.
                 EXPECT_EQ(ql::NetworkActivity::count(), 0);
             },
             [=] {
                 // Checked synchronously, right after the click: the label and the cover are
                 // already removed before any answer has been handled.
                 EXPECT_FALSE(article->failureLabel());
                 EXPECT_FALSE(article->reloadButton());
             },
             [=] {
                 EXPECT_EQ(article->records().size(), 1u);
                 EXPECT_FALSE(article->failureLabel());
             }};
     }},
    {"OrderList", nullptr,
     [](ReloadAfterFailureTest& t) {
         // The user is set straight in the preferences instead of through a log-in.
         auto& prefs = ql::Preferences::standard();
         prefs.setObject("userid", "gongkao_xiaoli");
         prefs.setObject("True_userid", "20262");
         auto* list = t.push(new OrderListScreen());
         // Waits for the list's first load, so the drop installed next catches only the load
         // started by chooseKind(1).
         EXPECT_TRUE(runUntil([&] { return !list->isLoading(); }, 10000));
         t.drop("main", "order.php");
         list->chooseKind(1);
         return FailedScreen{
             [=] { return list->reloadButton(); },
             [=] { return !list->isLoading() && !list->orders().empty(); },
             [=] {
                 ASSERT_TRUE(list->messageLabel());
                 EXPECT_EQ(list->messageLabel()->text(), "数据请求失败,请稍后重试!");
                 EXPECT_EQ(list->reloadButton()->normalPicture(), "email_yellow.png");
             },
             [] {},
             [=, &t] {
                 ASSERT_EQ(list->orders().size(), 1u);
                 EXPECT_EQ(list->orders()[0].orderNumber, "20251001000006");
                 EXPECT_FALSE(list->messageLabel());
                 // After the reset, the log holds only the reload's request, so exactly one
                 // parameter string is expected.
                 EXPECT_EQ(qltest::paramsSentTo(t.host(), "order.php"),
                           std::vector<std::string>{"userid=20262&ordertypeclassid=1"});
             }};
     }},
    {"OrderDetails", nullptr,
     [](ReloadAfterFailureTest& t) {
         t.logInDemoAccount();
         t.drop("main", "order_info.php");
         auto* details = t.push(new OrderDetailsScreen("4"));
         return FailedScreen{[=] { return details->reloadButton(); },
                             [=] { return details->order().has_value(); },
                             [] {},
                             [] {},
                             [=] { EXPECT_EQ(details->order()->courses.size(), 2u); }};
     }},
    {"CourseDetails", nullptr,
     [](ReloadAfterFailureTest& t) {
         ql::Preferences::standard().setObject("userid", "kaoshi2026");
         // Here the failure is an HTTP 500 instead of a dropped connection. It has no `once` and
         // stays until the reset.
         t.fail({{"host", "site"}, {"path", "/API/qlmobile/Class_Details.php"}, {"status500", true}});
         auto* details = t.push(new CourseDetailsScreen("10001"));
         return FailedScreen{[=] { return details->reloadButton(); },
                             [=] { return details->course().has_value(); },
                             [=] { EXPECT_EQ(details->reloadButton()->text(), "课程详情请求失败，点击重新加载"); },
                             [] {},
                             [=] { EXPECT_EQ(details->header()->priceLabel()->text(), "现价：￥1280"); }};
     }},
};

}  // namespace

// The flow is: open with a failing load, wait for the cover, clear the faults, tap, then wait for
// rows and for the cover to go.
TEST_P(ReloadAfterFailureTest, AFailedLoadCoversTheScreenAndATapLoadsItAgain) {
    FailedScreen screen = GetParam().open(*this);
    // Waits up to 10000 ms for the cover to exist before it is checked for visibility.
    ASSERT_TRUE(runUntil([&] { return screen.reloadButton() != nullptr; }, 10000));
    EXPECT_TRUE(screen.reloadButton()->isVisible());
    screen.checkFailed();

    // The service answers again from here on; its request log starts afresh.
    ASSERT_EQ(qltest::controlPost(host(), "/control/reset", nlohmann::json::object()).response.status, 200);
    // The button is fetched once and clicked at the centre of its own rectangle.
    QAbstractButton* reload = screen.reloadButton();
    QTest::mouseClick(reload, Qt::LeftButton, {}, reload->rect().center());
    // Runs before the event loop turns again, so it sees the screen as the click alone left it.
    screen.checkTapped();
    // The probe itself is the predicate; it is polled until the rows are in or 10000 ms pass.
    ASSERT_TRUE(runUntil(screen.rowsShown, 10000));
    // Success has to remove the cover: the probe now returns null.
    EXPECT_FALSE(screen.reloadButton());
    screen.checkReloaded();
}

// The name generator uses the screen field, so each instantiated test is named after its case.
INSTANTIATE_TEST_SUITE_P(Screens, ReloadAfterFailureTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.screen); });
