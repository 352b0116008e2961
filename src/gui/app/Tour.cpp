#include "app/Tour.h"

#include "account/ViewController.h"
#include "app/AppDelegate.h"
#include "app/QLMainVC.h"
#include "app/UrlOpener.h"
#include "app/VersionCheck.h"
#include "kit/Alert.h"
#include "kit/Animations.h"
#include "kit/NavigationStack.h"
#include "kit/ColumnTabStrip.h"
#include "kit/PhoneWindow.h"
#include "kit/WebView.h"
#include "news/NewsColumnList.h"
#include "news/NewsDetails.h"
#include "news/Test_FirstVC_2.h"
#include "platform/AppConfig.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"
#include "protocol/LoginState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace qlgui::Tour {

namespace {

// Lets pending work (layout, pictures, answers that are already in) settle before a picture.
void settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget& window, const QDir& dir, const QString& name, bool settleFirst = true) {
    if (settleFirst) settle();
    const QString file = dir.filePath(name + ".png");
    const bool ok = window.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Lets events run until `ready` holds (or the time is up), then settles as before a picture.
void settleUntil(const std::function<bool()>& ready, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The news screens: the home, a category and a province list, an article, the column editor
// and an offline run under way.
bool newsTour(QWidget& window, QLMainVC& main, NavigationStack& stack, const QDir& dir) {
    bool ok = true;
    main.first();
    Test_FirstVC_2* home = main.newsHome();
    settleUntil([&] { return !home->htListDataArray().empty() && !home->htHeadDataArray().empty(); });
    ok &= save(window, dir, "Test_FirstVC_2");

    auto showColumn = [&](const QString& name, const char* file) {
        home->chooseColumn(home->names().indexOf(name));
        auto column = ql::NewsColumns::columnFor(name.toStdString());
        NewsColumnList* list = column ? home->columnScreen(column->screen) : nullptr;
        settleUntil([&] { return list && !list->records().empty(); });
        ok &= save(window, dir, file);
    };
    showColumn("国考", "GuoKao");
    showColumn("北京", "ShengShi");
    home->chooseColumn(0);

    auto* article = new NewsDetails();
    article->setConsultid("30001");
    article->setConsulttypeid("2000");
    stack.push(article, false);
    settleUntil([&] { return article->webView() && article->webView()->pendingPictures() == 0; });
    ok &= save(window, dir, "NewsDetails");
    stack.pop(false);

    emit home->strip()->editRequested();
    ok &= save(window, dir, "EditViewController");
    stack.pop(false);

    // The run moves fast: the picture is taken as it starts, dimmed and with its overlay.
    home->downLoadOffline();
    QApplication::processEvents();
    ok &= save(window, dir, "Test_FirstVC_2-offline", false);
    settleUntil([&] { return !main.isDimmed(); }, 30000);
    return ok;
}

void closeAlerts(QWidget& window) {
    while (auto* alert = Alert::visible(&window)) alert->press(0);
    settle(50);
}

}  // namespace

int run(const QString& path) {
    QDir dir(path);
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "qinglan: cannot create %s\n", qPrintable(path));
        return 1;
    }
    // The tour logs in and out as it goes: it runs in a scratch home of its own so that the
    // user's login, downloads and settings stay as they were.
    QTemporaryDir home;
    ql::AppConfig config = ql::AppConfig::current();
    config.dataDir = home.path().toStdString();
    ql::AppConfig::setCurrent(config);
    ql::paths::prepare();
    Animations::setEnabled(false);
    UrlOpener::setHandler([](const QString&) {});  // nothing leaves the tour
    PhoneWindow window;
    // Shown, so that screens built on first show are built, but never put on a display.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    AppDelegate delegate(&window);
    delegate.didFinishLaunching();
    settle(600);     // the version check and the account answer come in
    closeAlerts(window);
    bool ok = true;

    QLMainVC* main = delegate.mainVC();
    ok &= save(window, dir, "QLMainVC-tab0");
    main->publicCourses();
    ok &= save(window, dir, "QLMainVC-tab1");
    main->market();
    ok &= save(window, dir, "QLMainVC-tab2");
    main->setting();
    ok &= save(window, dir, "QLMainVC-tab4");

    // Section 3 needs a login: with one it shows, without one it brings up the login screen.
    ql::Preferences::standard().setObject("userid", "kaoshi2026");
    main->course();
    ok &= save(window, dir, "QLMainVC-tab3");
    ql::LoginState::reset();
    main->course();
    ok &= save(window, dir, "ViewController");
    if (auto* login = qobject_cast<ViewController*>(delegate.navigationController()->presented()->topScreen())) {
        login->loginAction();  // empty fields: the alert
        ok &= save(window, dir, "ViewController-emptyFieldsAlert");
        closeAlerts(window);
        login->regActiontest();
        ok &= save(window, dir, "LoginActionViewController");
    }
    delegate.navigationController()->dismiss(false);
    delegate.navigationController()->dismiss(false);
    ok &= newsTour(window, *main, *delegate.navigationController(), dir);

    Alert::show(&window, "警告", "没有可用的WiFi网络，现在离线可能会消耗较多的流量，是否继续?", {"算了", "好的，继续"}, 0, 0, {});
    ok &= save(window, dir, "Alert-offlineWarning");
    closeAlerts(window);

    Alert::show(&window, "有新版本了～", "新增课程离线下载与断点续传，修复已知问题。", {"下次再说", "现在更新"}, 0, 10000, {});
    ok &= save(window, dir, "Alert-version");
    closeAlerts(window);
    Alert::show(&window, "有新版本了～", "本次为重要更新，请升级后继续使用。", {"现在更新"}, -1, 20000, {});
    ok &= save(window, dir, "Alert-versionForced");
    closeAlerts(window);

    std::printf("tour: %s\n", qPrintable(dir.absolutePath()));
    return ok ? 0 : 1;
}

}  // namespace qlgui::Tour
