#include "app/MainFrame.h"

#include "account/Account.h"
#include "account/LoginScreen.h"
#include "account/ProfileScreen.h"
#include "account/SettingsScreen.h"
#include "api/Endpoints.h"
#include "app/App.h"
#include "courses/CourseKindBar.h"
#include "courses/MyCoursesScreen.h"
#include "courses/OpenCoursesScreen.h"
#include "kit/FirstPaint.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"
#include "kit/TabFrame.h"
#include "kit/VersionCheckUI.h"
#include "mall/CourseSearchScreen.h"
#include "mall/MallPanels.h"
#include "news/ColumnFiles.h"
#include "news/NewsHomeScreen.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"
#include "protocol/NetworkType.h"
#include "study/PlanPreDownload.h"
#include "study/StudyPlan.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTimer>

namespace qlgui {

namespace {

constexpr const char* kTitles[] = {"资讯", "公开课", "在线商城", "我的课程", "个人中心"};
constexpr const char* kButtonPictures[] = {"Firstview_white.png", "public_white.png", "market_white.png",
                                           "class_white.png", "setting_white.png"};
constexpr int kButtonX[] = {12, 76, 139, 202, 267};

PictureButton* barButton(const char* normal, const char* highlighted, int w, int h) {
    auto* b = new PictureButton(normal, highlighted);
    b->setFixedSize(w, h);
    return b;
}

}  // namespace

MainFrame::MainFrame(QWidget* parent) : NavBarScreen(kTitles[0], std::nullopt, std::nullopt, parent) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    // On the next turn of the loop, so the frame is on screen first.
    QTimer::singleShot(0, this, [this] { checkVersion(); });
    // Once the first frame is there, since none of it needs them and they take longer the more
    // the user has: the play records of the last run go, and the downloads of the logged-in user
    // come back.
    afterFirstPaint(this, [this] {
        tabs_->makeSections();
        App::clearPlayRecords();
        ql::Account::restoreDownloads();
        // Tomorrow's lessons of the study plan are fetched ahead (on WiFi, within the offline
        // space limit): now, whenever the plan changes, and on the hour, which passes midnight.
        ql::PlanPreDownload::queueTomorrow();
        observers_.push_back(ql::StudyPlan::shared().listen([] { ql::PlanPreDownload::queueTomorrow(); }));
        auto* hourly = new QTimer(this);
        connect(hourly, &QTimer::timeout, this, [] { ql::PlanPreDownload::queueTomorrow(); });
        hourly->start(std::chrono::hours(1));
    });
    if (ql::LoginState::isLoggedIn()) {
        accountRequest_.send(this, ql::Endpoints::apiUrl(ql::Host::Main, "account.php",
                                                         ql::Endpoints::accountParams(
                                                             ql::Preferences::standard().stringForKey("userid"))));
    }
    // The background picture (the screen's own) shows behind the sections.
    tabs_ = new TabFrame(this);
    connect(tabs_, &TabFrame::tabBarTapped, this, [this](int index) { tabBarSelected(index); });
    // The sections; each shows its screen once its work lands, and the frame's background until
    // then. Only the news is built now: the others are built once the first frame is on screen,
    // or sooner when asked for.
    news_ = new NewsHomeScreen();
    news_->dim = [this] { dim(); };
    news_->undim = [this] { undim(); };
    tabs_->addSection(news_);
    tabs_->addSection([this] { return openCourses_ = new OpenCoursesScreen(); });
    // The mall: the stacked panels, whose root panel lists the catalogue.
    tabs_->addSection([this] { return panels_ = new MallPanels(); });
    tabs_->addSection([this] { return myCourses_ = new MyCoursesScreen(); });
    tabs_->addSection([this] { return profile_ = new ProfileScreen(); });
    for (int i = 0; i < 5; ++i) {
        auto* b = new PictureButton(kButtonPictures[i], {}, tabs_->tabBar());
        b->setFixedSize(42, 42);
        b->setAccessibleName(QString::fromUtf8(kTitles[i]));
        buttons_[i] = b;
    }
    connect(buttons_[0], &QAbstractButton::clicked, this, [this] { showNews(); });
    connect(buttons_[1], &QAbstractButton::clicked, this, [this] { showOpenCourses(); });
    connect(buttons_[2], &QAbstractButton::clicked, this, [this] { showMall(); });
    connect(buttons_[3], &QAbstractButton::clicked, this, [this] { showMyCourses(); });
    connect(buttons_[4], &QAbstractButton::clicked, this, [this] { showPersonalCentre(); });
    markButton(0);
    ql::ColumnFiles::ensure();
    columns_ = ql::ColumnFiles::read(ql::ColumnFiles::kSubscribed);
    otherColumns_ = ql::ColumnFiles::read(ql::ColumnFiles::kOthers);
    downloadButton_ = barButton("Download.png", "Download_highlit.png", 47, 31);
    searchButton_ = barButton("search.png", "search_highlit.png", 47, 32);
    settingsButton_ = barButton("settings.png", "settings_highlit.png", 47, 32);
    connect(downloadButton_, &QAbstractButton::clicked, this, [this] { downloadForOffline(); });
    connect(searchButton_, &QAbstractButton::clicked, this, [this] { openSearch(); });
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] { openSettings(); });
    for (auto* b : {searchButton_, settingsButton_}) {
        b->setParent(this);
        b->hide();
    }
    setRightItem(downloadButton_);
    observers_.push_back(ql::NotificationCenter::defaultCenter().addObserver("QLPlayLessonNotificationHiddenNav",
                                            [this](const ql::Notification& n) { playDone(n); }));

    mask_ = new QWidget(this);
    const QColor mask = Style::screenMask();
    mask_->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4);")
                             .arg(mask.red()).arg(mask.green()).arg(mask.blue()).arg(mask.alpha()));
    mask_->hide();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
    NavBarScreen::resizeEvent(event);
    tabs_->setGeometry(rect());
    // The whole frame, tab bar included, on a screen of any height.
    mask_->setGeometry(rect());
    // The buttons sit over the tab bar, 42 × 42 at fixed places along it: at y = screen height
    // − 106 in a frame that ends at the bottom of the screen, which is 7 points into the bar.
    constexpr int frameHeight = Style::kScreenHeight - Style::kStatusBarHeight - Style::kNavBarHeight;
    constexpr int intoBar = Style::kScreenHeight - 106 - (frameHeight - Style::kTabBarHeight);
    for (int i = 0; i < 5; ++i) buttons_[i]->move(kButtonX[i], intoBar);
}

int MainFrame::selectedSection() const { return tabs_->currentIndex(); }

// Asking for a section builds it, if the first frame has not yet.
OpenCoursesScreen* MainFrame::openCourses() const { return tabs_->section(1) ? openCourses_ : nullptr; }
MallPanels* MainFrame::mallPanels() const { return tabs_->section(2) ? panels_ : nullptr; }
MyCoursesScreen* MainFrame::myCourses() const { return tabs_->section(3) ? myCourses_ : nullptr; }
ProfileScreen* MainFrame::profile() const { return tabs_->section(4) ? profile_ : nullptr; }

int MainFrame::selectedButton() const {
    for (int i = 0; i < 5; ++i)
        if (buttons_[i]->isSelected()) return i;
    return -1;
}

void MainFrame::markButton(int index) {
    for (int i = 0; i < 5; ++i) buttons_[i]->setSelected(i == index);
}

void MainFrame::select(int section, const QString& title, QWidget* rightItem) {
    setLeftItem(nullptr);
    setTitle(cutTitle(title));
    setRightItem(rightItem);
    tabs_->setCurrentIndex(section);
    markButton(section);
    // The kind bar of the open courses stands over the frame while that tab is shown.
    if (section == 1 && !kindBar_) kindBar_ = new CourseKindBar(this);
    if (kindBar_) {
        kindBar_->setVisible(section == 1);
        kindBar_->raise();
    }
}

void MainFrame::viewWillAppear() {
    // A frame coming back from behind pushed screens is shown again, and the tab frame tells its
    // section then. One that stayed visible under a presented screen (the login) is not: the
    // personal centre, which follows the login, is rebuilt here.
    if (isVisible() && selectedSection() == 4) profile_->rebuild();
}

void MainFrame::showNews() { select(0, kTitles[0], downloadButton_); }
void MainFrame::showOpenCourses() { select(1, kTitles[1], nullptr); }
void MainFrame::showMall() { select(2, kTitles[2], searchButton_); }
void MainFrame::showPersonalCentre() { select(4, kTitles[4], settingsButton_); }

void MainFrame::showMyCourses() {
    if (ql::LoginState::isLoggedIn()) {
        select(3, kTitles[3], nullptr);
        return;
    }
    // Nobody logged in: whatever login state is left goes, and the login screen comes up over
    // the section that is shown.
    setLeftItem(nullptr);
    ql::LoginState::reset();
    presentLogin();
}

void MainFrame::tabBarSelected(int index) {
    switch (index) {
        case 0: showNews(); break;
        case 1: showOpenCourses(); break;
        case 2: showMall(); break;
        case 3: {
            // Without a user the login screen comes up, and the bar then stands on section 4.
            const bool user = ql::LoginState::isLoggedIn();
            showMyCourses();
            if (!user) showPersonalCentre();
            break;
        }
        case 4: showPersonalCentre(); break;
        default: break;
    }
}

void MainFrame::presentLogin() {
    if (auto* stack = navigationStack()) stack->present(new LoginScreen(), true);
}

void MainFrame::downloadForOffline() {
    auto start = [this] { news_->startOfflineDownload(); };
    if (ql::NetworkType::current() != "wifi" &&
        ql::Preferences::standard().stringForKey("wifi") == "ONLYWIFIISON") {
        Alert::show(window(), "警告", "没有可用的WiFi网络，现在离线可能会消耗较多的流量，是否继续?",
                    {"算了", "好的，继续"}, 0, 0, [start](int index) {
                        if (index == 1) start();
                    });
        return;
    }
    start();
}

void MainFrame::openSearch() {
    if (auto* stack = navigationStack()) stack->push(new CourseSearchScreen(), true);
}

void MainFrame::openSettings() {
    if (auto* stack = navigationStack()) stack->push(new SettingsScreen(), true);
}

bool MainFrame::isDimmed() const { return !mask_->isHidden(); }

void MainFrame::dim() {
    if (auto* stack = navigationStack()) {
        auto* fade = new QGraphicsOpacityEffect(stack->navigationBar());
        fade->setOpacity(0.3);
        stack->navigationBar()->setGraphicsEffect(fade);
        stack->navigationBar()->setEnabled(false);
    }
    tabs_->setEnabled(false);
    mask_->show();
    mask_->raise();
}

void MainFrame::undim() {
    if (auto* stack = navigationStack()) {
        stack->navigationBar()->setGraphicsEffect(nullptr);
        stack->navigationBar()->setEnabled(true);
    }
    tabs_->setEnabled(true);
    mask_->hide();
}

MainFrame::~MainFrame() {
    if (versionCall_) versionCall_->cancel();
}

void MainFrame::checkVersion() {
    versionCall_ = ql::VersionCheck::checkAutomatically([this](std::optional<ql::VersionAlert> alert) {
        versionCall_.reset();
        if (alert) VersionCheckUI::show(window(), *alert);
    });
}

void MainFrame::getArrayUserInfo(const ql::RecordList& items) { ql::Account::keepAccountValues(items); }

void MainFrame::returnToMyCourses() {
    if (auto* stack = navigationStack()) {
        stack->dismiss(true);
        stack->popToRoot(true);
    }
    showMyCourses();
}

void MainFrame::playDone(const ql::Notification& n) {
    // Only the lesson player's own notice counts; it says whether the bars are to be hidden and
    // whether playback ended with an error.
    if (!n.object || !n.userInfo.is_object() || !n.userInfo.contains("hidden")) return;
    const bool hidden = n.userInfo.value("hidden", false);
    auto* stack = navigationStack();
    if (!stack) return;
    if (!hidden) stack->pop(true);
    stack->setNavigationBarHidden(hidden);
    if (!hidden && n.userInfo.value("playbackError", false)) {
        QTimer::singleShot(600, this, [this] {
            OverlayNotice::show(window(), "此视频数据加载失败!", 2.0, true);
            ql::NetworkActivity::off();
        });
    }
}

}  // namespace qlgui
