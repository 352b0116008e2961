// The app shell against qinglan-service, offscreen: start-up, the tab actions and the login gate,
// login and registration through their screens, the version check at start, and the real program.

#include "GuiWait.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "TourPictures.h"

#include <QFile>
#include "account/LoginScreen.h"
#include "account/Logout.h"
#include "account/RegistrationScreen.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "kit/Alert.h"
#include "kit/Animations.h"
#include "kit/FormField.h"
#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/QtMainQueue.h"
#include "kit/StackedPanels.h"
#include "kit/UrlOpener.h"
#include "kit/VersionCheckUI.h"
#include "mall/MallPanels.h"
#include "mall/MallScreen.h"
#include "mall/RegionPanel.h"
#include "mall/SubjectPanel.h"
#include "news/NewsHomeScreen.h"
#include "news/OfflineDownload.h"
#include "platform/NotificationCenter.h"
#include "outbox/Outbox.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <csignal>

#include <gtest/gtest.h>

using namespace qlgui;

namespace {

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class MainFrameTest : public qltest::ClientTest<QtMainQueue> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        Animations::setEnabled(false);
        UrlOpener::setHandler([this](const QString& url) { opened << url; });
    }
    void TearDown() override {
        app.reset();
        window.reset();
        ClientTest::TearDown();
    }
    void launch() {
        window = std::make_unique<PhoneWindow>();
        app = std::make_unique<App>(window.get());
        app->launch();
    }
    MainFrame* main() { return app->mainFrame(); }
    NavigationStack* presented() { return app->navigationStack()->presented(); }
    Alert* alert() { return Alert::visible(window.get()); }

    std::unique_ptr<PhoneWindow> window;
    std::unique_ptr<App> app;
    QStringList opened;
};

}  // namespace

TEST_F(MainFrameTest, StartsOnTheNewsTabWithWifiOnlyOn) {
    ql::Preferences::standard().setObject("wifi", "ONLYWIFIISOFF");
    launch();
    EXPECT_EQ(ql::Preferences::standard().stringForKey("wifi"), "ONLYWIFIISON");
    EXPECT_EQ(main()->title(), "资讯");
    EXPECT_EQ(main()->selectedSection(), 0);
    EXPECT_EQ(main()->selectedButton(), 0);
    ASSERT_TRUE(main()->rightItem());
    EXPECT_EQ(main()->subscribedColumns().at(0), "头条");
    // The service announces the installed version: no alert once its answer is in (the check
    // starts as the loop first runs).
    ASSERT_TRUE(qltest::runPending());
    ASSERT_TRUE(waitFor([&] { return !main()->versionChecking(); }));
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(MainFrameTest, TabActionsAndTheLoginGate) {
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("myCart", nlohmann::json::array({"10001"}));
    launch();
    struct Case { std::function<void()> tap; int section; const char* title; bool rightItem; };
    std::vector<Case> cases = {
        {[&] { main()->showOpenCourses(); }, 1, "公开课", false},
        {[&] { main()->showMall(); }, 2, "在线商城", true},
        {[&] { main()->showPersonalCentre(); }, 4, "个人中心", true},
        {[&] { main()->showNews(); }, 0, "资讯", true},
    };
    for (const auto& c : cases) {
        c.tap();
        EXPECT_EQ(main()->selectedSection(), c.section) << c.title;
        EXPECT_EQ(main()->selectedButton(), c.section) << c.title;
        EXPECT_EQ(main()->title(), c.title);
        EXPECT_EQ(main()->rightItem() != nullptr, c.rightItem) << c.title;
    }

    // Logged out: my courses brings the login screen over the section shown, and the login
    // state (with the cart) is cleared.
    main()->showMyCourses();
    ASSERT_TRUE(presented());
    EXPECT_TRUE(qobject_cast<LoginScreen*>(presented()->topScreen()));
    EXPECT_EQ(main()->selectedSection(), 0);
    EXPECT_FALSE(prefs.contains("myCart"));
    app->navigationStack()->dismiss(false);

    // The same through the tab bar ends on the personal centre.
    main()->tabBarSelected(3);
    EXPECT_EQ(main()->selectedSection(), 4);
    app->navigationStack()->dismiss(false);

    prefs.setObject("userid", "kaoshi2026");
    main()->showMyCourses();
    EXPECT_EQ(main()->selectedSection(), 3);
    EXPECT_EQ(main()->title(), "我的课程");
    EXPECT_FALSE(presented());
}

TEST_F(MainFrameTest, LoginThroughItsScreen) {
    launch();
    main()->showMyCourses();
    auto* login = qobject_cast<LoginScreen*>(presented()->topScreen());
    ASSERT_TRUE(login);

    login->loginAction();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "用户名或密码不能为空!");
    alert()->press(0);

    login->accountField()->edit()->setText("kaoshi2026");
    login->passwordField()->edit()->setText("not-my-password");
    login->loginAction();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), "用户名或密码不正确,请重试!");
    alert()->press(0);
    EXPECT_FALSE(ql::Preferences::standard().contains("userid"));

    login->passwordField()->edit()->setText("qinglan123");
    login->loginAction();
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    EXPECT_EQ(ql::Preferences::standard().stringForKey("True_userid"), "20261");
    main()->showMyCourses();
    EXPECT_EQ(main()->selectedSection(), 3);
}

TEST_F(MainFrameTest, LoginWithTheServiceDown) {
    launch();
    main()->showMyCourses();
    auto* login = qobject_cast<LoginScreen*>(presented()->topScreen());
    ASSERT_TRUE(login);
    service.stop();
    login->accountField()->edit()->setText("kaoshi2026");
    login->passwordField()->edit()->setText("qinglan123");
    login->loginAction();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr && !login->isLoading(); }));
    EXPECT_EQ(alert()->message(), "请检查网络是否正常 没有找到可用的网络!");
    // What was typed stays: the logged-in test passes without a user id.
    EXPECT_EQ(ql::Preferences::standard().stringForKey("userid"), "kaoshi2026");
    EXPECT_FALSE(ql::Preferences::standard().contains("True_userid"));
}

TEST_F(MainFrameTest, RegistrationLandsOnAFreshMainFrame) {
    launch();
    main()->showMyCourses();
    auto* login = qobject_cast<LoginScreen*>(presented()->topScreen());
    ASSERT_TRUE(login);
    login->openRegistration();
    auto* reg = qobject_cast<RegistrationScreen*>(presented()->presented()->topScreen());
    ASSERT_TRUE(reg);

    reg->usernameField()->edit()->setText("kaoshi2026");
    reg->passwordField()->edit()->setText("abc12345");
    reg->useremailField()->edit()->setText("again@qinglan.cn");
    reg->repasswordField()->edit()->setText("abc12345");
    reg->submit();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), "用户名已存在，请输入新的用户名,请重试!");
    alert()->press(0);

    QPointer<MainFrame> before = main();
    reg->usernameField()->edit()->setText("shenlun_2027");
    reg->submit();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), "注册成功，已转入首页!");
    ASSERT_TRUE(waitFor([&] { return before.isNull(); }));
    EXPECT_NE(main(), nullptr);
    EXPECT_EQ(main()->selectedSection(), 0);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(ql::Preferences::standard().contains("userid"));
}

TEST_F(MainFrameTest, VersionCheckAtStartAndOfflineWarning) {
    qltest::controlPost(service.config().hosts.main, "/control/version",
                        {{"ver", "9.9"}, {"url2", "0"}, {"details", "新增课程离线下载"}, {"url", "http://127.0.0.1/app"}});
    launch();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), "有新版本了～");
    EXPECT_EQ(alert()->buttons(), (QStringList{"下次再说", "现在更新"}));
    alert()->press(1);
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1/app"});

    auto config = service.config();
    config.network = "3g";
    ql::AppConfig::setCurrent(config);
    main()->downloadForOffline();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "警告");
    alert()->press(0);
    EXPECT_FALSE(main()->newsHome()->offlineDownload().running());
    main()->downloadForOffline();
    alert()->press(1);
    EXPECT_TRUE(main()->isDimmed());
    ASSERT_TRUE(waitFor([&] { return !main()->isDimmed(); }));

    config.network = "wifi";
    ql::AppConfig::setCurrent(config);
    // The dimming covers the whole frame, down to the bottom of the tab bar.
    const QPoint bottom(100, main()->height() - 2);
    const QColor lit = main()->grab().toImage().pixelColor(bottom);
    ASSERT_GT(lit.lightness(), 20);
    main()->downloadForOffline();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(main()->isDimmed());
    EXPECT_LT(main()->grab().toImage().pixelColor(bottom).lightness(), lit.lightness() / 2);
    ASSERT_TRUE(waitFor([&] { return !main()->isDimmed(); }));
}

TEST_F(MainFrameTest, ManualVersionCheckPageViewsAndLogout) {
    launch();
    VersionCheckUI::checkManually(window.get());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "已是最新");
    EXPECT_EQ(alert()->buttons(), QStringList{"我知道了"});
    alert()->press(0);

    // A screen with a page name reports when it is shown and hidden.
    auto* page = new Screen();
    page->setPageName("编辑订阅");
    app->navigationStack()->push(page, false);
    app->navigationStack()->pop(false);
    const auto host = service.config().hosts.main;
    // The events leave the outbox one at a time, in order.
    ASSERT_TRUE(waitFor([&] { return ql::Outbox::shared().pending() == 0; }));
    auto events = qltest::controlGet(host, "/control/records?kind=analytics").dump();
    EXPECT_NE(events.find("pageBegin"), std::string::npos);
    EXPECT_NE(events.find("编辑订阅"), std::string::npos);

    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "kaoshi2026");
    prefs.setObject("True_userid", "20261");
    main()->showPersonalCentre();
    logout(main());
    EXPECT_FALSE(prefs.contains("userid"));
    ASSERT_TRUE(presented());
    EXPECT_TRUE(qobject_cast<LoginScreen*>(presented()->topScreen()));
}

TEST_F(MainFrameTest, MallPanelsFollowTheCatalogueChoices) {
    launch();
    main()->showMall();
    MallPanels* panels = main()->mallPanels();
    ASSERT_TRUE(panels);
    EXPECT_EQ(panels->visiblePanelCount(), 1);
    MallScreen* categories = panels->categories();
    ASSERT_EQ(panels->panels().value(0), categories);
    ASSERT_GE(categories->rows().size(), 2u);
    EXPECT_EQ(categories->rows()[0].fullName, "国考");

    EXPECT_FALSE(panels->regionPanel());
    categories->chooseRow(0);  // 国考
    QPointer<RegionPanel> regions = panels->regionPanel();
    ASSERT_TRUE(regions);
    EXPECT_EQ(regions->table(), "QLCourseCate_01");
    EXPECT_EQ(regions->categoryId(), "1");
    ASSERT_FALSE(regions->rows().empty());
    EXPECT_EQ(regions->rows()[0].fullName, "全国");
    EXPECT_EQ(panels->visiblePanelCount(), 2);
    regions->chooseRow(0);  // 全国
    QPointer<SubjectPanel> subjects = panels->subjectPanel();
    ASSERT_TRUE(subjects);
    EXPECT_EQ(panels->visiblePanelCount(), 3);
    EXPECT_EQ(subjects->categoryId(), "1");
    EXPECT_EQ(subjects->regionId(), "100");

    // A second category refills the same region panel and puts the subject panel away; a
    // region of it brings the same subject panel back.
    categories->chooseRow(1);  // 省考
    EXPECT_EQ(panels->regionPanel(), regions);
    EXPECT_EQ(regions->table(), "QLCourseCate_02");
    EXPECT_EQ(regions->categoryId(), "2");
    ASSERT_FALSE(regions->rows().empty());
    EXPECT_EQ(regions->rows()[0].fullName, "北京");
    EXPECT_EQ(panels->visiblePanelCount(), 2);
    const auto jiangsu = std::find_if(regions->rows().begin(), regions->rows().end(),
                                      [](const ql::CatalogueEntry& r) { return r.C_or_P_id == "32"; });
    ASSERT_NE(jiangsu, regions->rows().end());
    regions->chooseRow(static_cast<int>(jiangsu - regions->rows().begin()));
    EXPECT_EQ(panels->subjectPanel(), subjects);
    EXPECT_EQ(panels->visiblePanelCount(), 3);
    EXPECT_EQ(subjects->categoryId(), "2");
    EXPECT_EQ(subjects->regionId(), "32");
    // A category whose table is missing lists nothing.
    panels->showCategory(ql::CatalogueEntry{9, "测试", "test", "QLCourseCate_99", "9"});
    EXPECT_TRUE(regions->rows().empty());
}

TEST_F(MainFrameTest, MyCoursesFromAPresentedScreenAndLessonPlayerBars) {
    ql::Preferences::standard().setObject("userid", "kaoshi2026");
    launch();
    auto* stack = app->navigationStack();
    stack->push(new Screen(), false);
    auto* done = new Screen();
    stack->present(done, false);
    // A purchase done on a presented screen returns to my courses.
    done->navigator()->open(done, Navigator::Place::MyCourses);
    EXPECT_FALSE(presented());
    EXPECT_EQ(stack->topScreen(), main());
    EXPECT_EQ(main()->selectedSection(), 3);

    // The player hides the bars while it plays, and on leaving shows them again, its screen
    // popped; after a playback error a notice follows.
    int player = 0;
    stack->push(new Screen(), false);
    ql::NotificationCenter::defaultCenter().post("QLPlayLessonNotificationHiddenNav", &player, {{"hidden", true}});
    EXPECT_TRUE(stack->isNavigationBarHidden());
    ql::NotificationCenter::defaultCenter().post("QLPlayLessonNotificationHiddenNav", &player,
                                                 {{"hidden", false}, {"playbackError", true}});
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_EQ(stack->topScreen(), main());
    ASSERT_TRUE(waitFor([&] { return OverlayNotice::visible(window.get()) != nullptr; }, 3000));
    // Other senders change nothing.
    ql::NotificationCenter::defaultCenter().post("QLPlayLessonNotificationHiddenNav", nullptr, {{"hidden", true}});
    EXPECT_FALSE(stack->isNavigationBarHidden());
}

namespace {

// A configuration file in `dir` for the service, with its data in the folder `data` there.
std::string programConfig(const qltest::ServiceProcess& service, const qltest::TempDir& dir, const char* name,
                          const char* data) {
    auto config = service.config().toJson();
    config["dataDir"] = (dir.path() / data).string();
    const auto file = dir.path() / name;
    std::ofstream(file) << config.dump();
    return file.string();
}

}  // namespace

// The tour at a phone's pixel ratio: every picture drawn at three pixels to the point, each one
// its screen when looked at point by point.
TEST(Program, TourAtThreePixelsToThePoint) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    qltest::TempDir dir;
    auto tour = qltest::runProgram({QINGLAN_GUI_BIN, "--config", programConfig(service, dir, "tour.json", "home"), "--scale", "3",
                                    "--tour", (dir.path() / "tour").string()});
    ASSERT_EQ(tour.status, 0) << tour.err;
    const QDir pictures(QString::fromStdString((dir.path() / "tour").string()));
    const QImage home = QImage(pictures.filePath("NewsHomeScreen.png")).scaled(320, 568, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QStringList files = pictures.entryList({"*.png"}, QDir::Files);
    EXPECT_GT(files.size(), 40);
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        const QImage picture(pictures.filePath(file));
        const QSize points = name.startsWith("LessonPlayer") ? QSize(568, 320) : QSize(320, 568);
        EXPECT_EQ(picture.size(), points * 3) << name.toStdString();
        // Taken a point at a time (the centre pixel of each 3 × 3), it is its screen.
        QImage sampled(points, QImage::Format_RGB32);
        for (int y = 0; y < points.height(); ++y)
            for (int x = 0; x < points.width(); ++x) sampled.setPixel(x, y, picture.pixel(3 * x + 1, 3 * y + 1));
        EXPECT_EQ(qltest::tourpictures::fault(name, sampled, home), "") << name.toStdString();
    }
}

// Stopped by the system, the client leaves as when its window closes: its settings written and
// its database closed cleanly.
TEST(Program, StoppedByTheSystemItLeavesCleanly) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    qltest::TempDir dir;
    const auto config = programConfig(service, dir, "client.json", "data");
    for (const int signal : {SIGTERM, SIGINT}) {
        QProcess client;
        client.start(QINGLAN_GUI_BIN, {"--config", QString::fromStdString(config)});
        ASSERT_TRUE(client.waitForStarted());
        // Running once it listens for a second client.
        ASSERT_TRUE(qltest::runUntil([&] { return std::filesystem::exists(dir.path() / "data" / "qinglan.socket"); }, 15000));
        QTest::qWait(300);
        ::kill(static_cast<pid_t>(client.processId()), signal);
        ASSERT_TRUE(client.waitForFinished(10000)) << signal;
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(client.exitCode(), 0) << signal;
        const auto documents = dir.path() / "data" / "Documents";
        EXPECT_TRUE(std::filesystem::exists(documents / "vidora_new_v14.sqlite.closed")) << signal;
        EXPECT_FALSE(std::filesystem::exists(documents / "vidora_new_v14.sqlite-wal")) << signal;
        EXPECT_TRUE(std::filesystem::exists(documents / "preferences.json")) << signal;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "qinglan.socket")) << signal;
    }
}

TEST(Program, FirstFrameAndTour) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    qltest::TempDir dir;
    const auto started = std::chrono::system_clock::now();
    auto first = qltest::runProgram({QINGLAN_GUI_BIN, "--config", programConfig(service, dir, "client.json", "data"),
                                     "--exit-after-first-frame"});
    const auto ended = std::chrono::system_clock::now();
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GT(std::stoi(first.out), 0);
    // The wall clock of the frame, for a harness timing the start from outside: within the run.
    const auto epoch = first.out.find("first-frame-epoch-ns ");
    ASSERT_NE(epoch, std::string::npos) << first.out;
    const std::chrono::system_clock::time_point painted{std::chrono::nanoseconds(std::stoll(first.out.substr(epoch + 21)))};
    EXPECT_TRUE(painted > started && painted < ended);
    // The database was closed cleanly on the way out: its log folded in, the note of it written.
    const auto database = dir.path() / "data" / "Documents" / "vidora_new_v14.sqlite";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(database).concat(".closed")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(database).concat("-wal")));
    // The browser and media engines and the HTTP library (with the TLS, LDAP and Kerberos
    // libraries it brings) stay out of the start: the program does not link them.
    const auto linked = qltest::runProgram({"/usr/bin/ldd", QINGLAN_GUI_BIN});
    ASSERT_EQ(linked.status, 0);
    for (const char* library : {"WebEngine", "Multimedia", "Quick", "Network", "libcurl"})
        EXPECT_EQ(linked.out.find(library), std::string::npos) << library;

    auto tour = qltest::runProgram({QINGLAN_GUI_BIN, "--config", programConfig(service, dir, "tour.json", "home"), "--tour",
                                    (dir.path() / "tour").string()});
    ASSERT_EQ(tour.status, 0) << tour.err;
    const QDir pictures(QString::fromStdString((dir.path() / "tour").string()));
    for (const char* name : {"MainFrame-tab0", "MainFrame-tab1", "MainFrame-tab2", "MainFrame-tab3", "MainFrame-tab4", "LoginScreen",
                             "RegistrationScreen", "Alert-offlineWarning", "Alert-version", "ColumnNewsScreen-pulled",
                             "ColumnNewsScreen-loadingMore", "OpenCoursesScreen", "LessonPlayer", "NewsHomeScreen",
                             "NewsHomeScreen-offline", "ShareSheet", "CourseDetailsScreen", "ArticleScreen",
                             "ColumnEditorScreen-dragging", "LessonListScreen-swiped"}) {
        EXPECT_TRUE(pictures.exists(QString(name) + ".png")) << name;
    }
    // A screen reader finds a name on every control of every screen.
    QFile unnamed(pictures.filePath("unnamed-controls.txt"));
    ASSERT_TRUE(unnamed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(unnamed.readAll()).toStdString(), "");
    // Each picture shows its screen, drawn.
    const QImage home(pictures.filePath("NewsHomeScreen.png"));
    for (const QString& file : pictures.entryList({"*.png"}, QDir::Files)) {
        const QString name = file.chopped(4);
        EXPECT_EQ(qltest::tourpictures::fault(name, QImage(pictures.filePath(file)), home), "") << name.toStdString();
    }
    // The drag shows the lifted row and the orange line of its drop place; the swiped row has slid
    // aside for its red button.
    auto count = [](const QImage& picture, QColor colour) {
        int n = 0;
        for (int y = 64; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) n += qltest::tourpictures::near(picture.pixelColor(x, y), colour, 20);
        return n;
    };
    EXPECT_GT(count(QImage(pictures.filePath("ColumnEditorScreen-dragging.png")), QColor(255, 128, 0)), 300);
    EXPECT_EQ(count(QImage(pictures.filePath("ColumnEditorScreen.png")), QColor(255, 128, 0)), 0);
    EXPECT_GT(count(QImage(pictures.filePath("LessonListScreen-swiped.png")), QColor(255, 59, 48)), 2000);

    // The tour leaves the user's own home alone.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "home" / "Documents" / "vidora_new_v14.sqlite"));
}
