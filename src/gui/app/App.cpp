#include "app/App.h"

#include "app/MainFrame.h"
#include "database/CourseStudyRecords.h"
#include "database/LessonPlayRecords.h"
#include "download/DownloadRow.h"
#include "kit/Alert.h"
#include "kit/FirstPaint.h"
#include "kit/NavigationStack.h"
#include "kit/PhoneWindow.h"
#include "kit/Pictures.h"
#include "orders/PaymentFlow.h"
#include "outbox/Outbox.h"
#include "platform/Analytics.h"
#include "platform/AppConfig.h"
#include "platform/Preferences.h"

namespace qlgui {

namespace {
// The app whose alert the downloads use; a later one (a test's, a tour's) takes it over.
App* g_shared = nullptr;
}

App::App(PhoneWindow* window, QObject* parent) : QObject(parent), window_(window) { g_shared = this; }

App::~App() {
    if (g_shared != this) return;
    g_shared = nullptr;
    ql::DownloadRow::setAppAlert(nullptr);
}

NavigationStack* App::navigationStack() const { return navigationStack_; }

MainFrame* App::mainFrame() const { return mainFrame_; }

bool App::launch() {
    // The response cache sits under every request of the app's own: it is part of the loader.
    // Analytics, with the configured key and the channel the app was published through.
    const auto& extra = ql::AppConfig::current().extra;
    ql::Analytics::start(extra.value("analyticsKey", std::string("qinglan-client")), "Appstore");
    registerObserver_ = ql::NotificationCenter::defaultCenter().addObserver(
        "QLRegisterSuccessfulNotification", [this](const ql::Notification&) { registerSuccessful(); });
    // WiFi only is on again at every start.
    // Not flushed here: the value is forced again at every start, and the store is written at
    // the next flush or at exit.
    ql::Preferences::standard().setObject("wifi", "ONLYWIFIISON");
    // Downloads go on behind every screen: a row that pauses itself says why wherever the user is.
    ql::DownloadRow::setAppAlert([window = QPointer<PhoneWindow>(window_)](const ql::DownloadAlert& alert) {
        if (!window) return;
        const QString message = QString::fromStdString(alert.message);
        // Rows that pause together for one reason say it once.
        if (auto* shown = Alert::visible(window); shown && shown->message() == message) return;
        Alert::show(window, QString::fromStdString(alert.title), message, {QString::fromStdString(alert.button)}, 0,
                    alert.tag, {});
    });
    buildMainFrame();
    // What an earlier run could not send goes first, once the first frame is there: the outbox
    // is in the database, which takes longer to open the more the user has stored.
    afterFirstPaint(mainFrame_, [] { ql::Outbox::shared().flush(); });
    window_->show();
    return true;
}

void App::buildMainFrame() {
    auto* stack = new NavigationStack();
    mainFrame_ = new MainFrame();
    stack->push(mainFrame_, false);
    stack->setNavigator(&navigator_);
    window_->setContent(stack);  // above whatever was there, which goes away
    navigationStack_ = stack;
}

bool App::handleOpenURL(const QString& url) {
    PaymentFlow::showResult(window_, url);
    return true;
}

void App::registerSuccessful() {
    // A fresh main frame on the news tab replaces everything on screen.
    buildMainFrame();
}

void App::prefetchFirstFramePictures() {
    // In the order the frame asks for them; the background is only wanted when painting.
    Pictures::prefetch({"nav_aaa.png", "tab_a.png", "tab_bg01.png", "Download.png", "Firstview_white.png",
                        "public_white.png", "market_white.png", "class_white.png", "setting_white.png",
                        "news_tap_background.png", "news_tap_left.png", "news_tap_right.png", "news_tap_inside.png",
                        "outspread.png", "list_bg.png", "dottedline_320.png", "pic_hold.png", "titleBackground.png",
                        "main_00.png"});
}

void App::clearPlayRecords() {
    ql::LessonPlayRecords::shared().removeAll();
    ql::CourseStudyRecords::shared().removeAll();
}

}  // namespace qlgui
