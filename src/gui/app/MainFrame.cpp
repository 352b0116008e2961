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
#include "database/LocalDatabase.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/StackedPanels.h"
#include "kit/Style.h"
#include "kit/TabFrame.h"
#include "kit/VersionCheckUI.h"
#include "mall/CourseSearchScreen.h"
#include "mall/MallScreen.h"
#include "mall/RegionPanel.h"
#include "mall/SubjectPanel.h"
#include "news/ColumnFiles.h"
#include "news/NewsHomeScreen.h"
#include "orders/OrderFormScreen.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"
#include "protocol/NetworkType.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace qlgui {

namespace {

constexpr const char* kTitles[] = {"资讯", "公开课", "在线商城", "我的课程", "个人中心"};
constexpr const char* kButtonPictures[] = {"Firstview_white.png", "public_white.png", "market_white.png",
                                           "class_white.png", "setting_white.png"};
constexpr int kButtonX[] = {12, 76, 139, 202, 267};

bool loggedIn() { return ql::Preferences::standard().contains("userid"); }

PictureButton* barButton(const char* normal, const char* highlighted, int w, int h) {
    auto* b = new PictureButton(normal, highlighted);
    b->setFixedSize(w, h);
    return b;
}

}  // namespace

MainFrame::MainFrame(QWidget* parent) : NavBarScreen(kTitles[0], std::nullopt, std::nullopt, parent) {
    auto& center = ql::NotificationCenter::defaultCenter();
    // 1.
    observers_.push_back(center.addObserver("QLPayNDoneotification", [this](const ql::Notification&) { payDone(); }));
    openOrderForm = [this](const std::vector<ql::CourseDetails>& courses) {
        if (auto* stack = navigationStack()) stack->push(new OrderFormScreen(courses), true);
    };
    // 2. The database opens once for the process; the downloads of the logged-in user come back.
    ql::LocalDatabase::getSharedDatabase();
    ql::Account::restoreDownloads();
    // 3. On the next turn of the loop, so the frame is on screen first.
    QTimer::singleShot(0, this, [this] { checkVersion(); });
    // 4.
    if (loggedIn()) {
        accountRequest_ = ql::ApiRequest::create();
        accountRequest_->setDelegate(this);
        ql::NetworkActivity::on();
        accountRequest_->getUrl(ql::Endpoints::apiUrl(
            ql::Host::Main, "account.php", ql::Endpoints::accountParams(ql::Preferences::standard().stringForKey("userid"))));
    }
    // 5. The background picture is drawn by paintEvent, behind the sections.
    tabs_ = new TabFrame(this);
    connect(tabs_, &TabFrame::tabBarTapped, this, [this](int index) { tabBarSelected(index); });
    App::clearPlayRecords();
    // 6. The sections; each shows its screen once its work lands, and the frame's background until then.
    for (int i = 0; i < 5; ++i) {
        QWidget* section;
        if (i == 0) {
            news_ = new NewsHomeScreen();
            news_->dim = [this] { dim(); };
            news_->undim = [this] { undim(); };
            section = news_;
        } else if (i == 2) {
            // The mall: the stacked panels, whose root panel lists the catalogue.
            panels_ = new StackedPanels();
            panels_->setLeftInset(110);
            panels_->setLargeLeftInset(320);
            panels_->pushPanel(new MallScreen(), false);
            section = panels_;
        } else if (i == 1) {
            openCourses_ = new OpenCoursesScreen();
            section = openCourses_;
        } else if (i == 3) {
            myCourses_ = new MyCoursesScreen();
            section = myCourses_;
        } else {
            profile_ = new ProfileScreen();
            section = profile_;
        }
        tabs_->addSection(section);
    }
    // 7.
    for (int i = 0; i < 5; ++i) {
        auto* b = new PictureButton(kButtonPictures[i], {}, tabs_->tabBar());
        b->setFixedSize(42, 42);
        buttons_[i] = b;
    }
    connect(buttons_[0], &QAbstractButton::clicked, this, [this] { showNews(); });
    connect(buttons_[1], &QAbstractButton::clicked, this, [this] { showOpenCourses(); });
    connect(buttons_[2], &QAbstractButton::clicked, this, [this] { showMall(); });
    connect(buttons_[3], &QAbstractButton::clicked, this, [this] { showMyCourses(); });
    connect(buttons_[4], &QAbstractButton::clicked, this, [this] { showPersonalCentre(); });
    markButton(0);
    // 8.
    ql::ColumnFiles::ensure();
    columns_ = ql::ColumnFiles::read(ql::ColumnFiles::kSubscribed);
    otherColumns_ = ql::ColumnFiles::read(ql::ColumnFiles::kOthers);
    // 9.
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
    // 10.
    observers_.push_back(center.addObserver("Push_left", [this](const ql::Notification& n) { showSecondPanel(n); }));
    observers_.push_back(center.addObserver("Push_left_3nd", [this](const ql::Notification& n) { showThirdPanel(n); }));
    observers_.push_back(center.addObserver("QLPlayLessonNotificationHiddenNav",
                                            [this](const ql::Notification& n) { playDone(n); }));

    mask_ = new QWidget(this);
    mask_->setStyleSheet("background-color: rgba(0, 0, 0, 178);");
    mask_->hide();
}

MainFrame::~MainFrame() {
    if (accountRequest_) accountRequest_->cancel();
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

void MainFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, Pictures::scaled("main_00.png", size()));
}

int MainFrame::selectedSection() const { return tabs_->currentIndex(); }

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
    if (loggedIn()) {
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
            const bool user = loggedIn();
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

void MainFrame::orderCourses(const std::vector<ql::CourseDetails>& courses) {
    if (courses.empty()) return;
    if (openOrderForm) return openOrderForm(courses);
    OverlayNotice::show(window(), QStringLiteral("订单功能即将开放"), 1.0);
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

void MainFrame::checkVersion() {
    versionCall_ = ql::VersionCheck::checkAutomatically([this](std::optional<ql::VersionAlert> alert) {
        versionCall_.reset();
        if (alert) VersionCheckUI::show(window(), *alert);
    });
}

void MainFrame::getArrayUserInfo(const ql::RecordList&) {
    // The decoder has stored the account values already.
    ql::NetworkActivity::off();
    accountRequest_.reset();
}

void MainFrame::getDidFailWithError(const std::optional<ql::HttpError>&) {
    // The preferences keep the account values they had.
    ql::NetworkActivity::off();
    accountRequest_.reset();
}

void MainFrame::payDone() {
    if (auto* stack = navigationStack()) {
        stack->dismiss(true);
        stack->popToRoot(true);
    }
    showMyCourses();
}

std::optional<MainFrame::PanelTag> MainFrame::splitPanelTag(const std::string& tag) {
    // Counted in characters: the table name sits at fixed places of the tag.
    std::u32string t = QString::fromStdString(tag).toStdU32String();
    if (t.size() < 10) return std::nullopt;
    auto part = [&](size_t from, size_t count) {
        if (from >= t.size()) return std::string();
        return QString::fromStdU32String(t.substr(from, count)).toStdString();
    };
    return PanelTag{part(0, 4), part(5, 15), part(21, std::u32string::npos)};
}

void MainFrame::showSecondPanel(const ql::Notification& n) {
    auto tag = splitPanelTag(n.userInfo.value("tag", std::string()));
    if (!tag) return;
    if (regionPanel_) {
        regionPanel_->showCategory(tag->table, tag->categoryId);
        // Another category: its regions come forward, and a subject panel of the old one goes.
        if (panels_->visiblePanelCount() > 2) panels_->collapse(panels_->visiblePanelCount() - 2, true);
        else if (panels_->visiblePanelCount() < 2) panels_->expand(2 - panels_->visiblePanelCount(), true);
        return;
    }
    if (tag->prefix != "2_nd") return;
    regionPanel_ = new RegionPanel();
    regionPanel_->showCategory(tag->table, tag->categoryId);
    panels_->pushPanel(regionPanel_, true);
}

void MainFrame::showThirdPanel(const ql::Notification& n) {
    const std::string category = n.userInfo.value("CategoryId", std::string());
    const std::string region = n.userInfo.value("C_or_P_id", std::string());
    if (subjectPanel_) {
        subjectPanel_->showRegion(category, region);
        if (panels_->visiblePanelCount() < 3) panels_->expand(3 - panels_->visiblePanelCount(), true);
        return;
    }
    if (n.userInfo.value("tag", std::string()) != "3_nd" || !regionPanel_) return;
    subjectPanel_ = new SubjectPanel();
    subjectPanel_->showRegion(category, region);
    panels_->pushPanel(subjectPanel_, true);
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
