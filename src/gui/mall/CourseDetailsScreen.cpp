/*
 * Shows one course from the details request, which may answer more than once. The first record
 * builds the favourite button, the header, the page switch and the web view. Any later record only
 * rebuilds the header and reloads the page on show. A failure brings up a reload button, but only
 * while no course is shown. The header's three signals lead to the cart, purchase and hotline
 * actions, and the cart and purchase actions first require a login. The web view's first paint is
 * reported once through firstPageShown.
 */
#include "mall/CourseDetailsScreen.h"

#include "api/Endpoints.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/ReloadButton.h"
#include "kit/SegmentedControl.h"
#include "kit/UrlOpener.h"
#include "kit/WebView.h"
#include "mall/CartScreen.h"
#include "mall/CourseDetailsHeader.h"
#include "mall/Hotline.h"
#include "mall/StoredCourses.h"
#include "platform/AppConfig.h"
#include "protocol/LoginState.h"

#include <QEvent>

namespace qlgui {

namespace {

// The pages of the course, in the order of the switch.
const ql::Text& pageOf(const ql::CourseDetails& course, int index) {
    // Index 1 gives the teacher page and 2 the services page; 0 and any other index, even one out
    // of range, give the features page.
    switch (index) {
        case 1: return course.teacher;
        case 2: return course.netclassext_fw;
        default: return course.netclassext;
    }
}

QUrl siteRoot() { return QUrl(QStringLiteral("http://%1/").arg(QString::fromStdString(ql::AppConfig::current().hosts.site))); }

}  // namespace

CourseDetailsScreen::CourseDetailsScreen(const QString& netclassId, QWidget* parent)
    : NavBarScreen(QStringLiteral("课程详情"), QString(), std::nullopt, parent), netclassId_(netclassId) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("CourseDetailsScreen");
    setPageName(QStringLiteral("课程详情"));
    // The waiting view is held by a QPointer, so every later delete is harmless once it is gone.
    waiting_ = new WaitingView(this);
    send();
}

void CourseDetailsScreen::send() {
    request_.sendStoredFirst(this, ql::Endpoints::apiUrl(ql::Host::Site, "Class_Details.php",
                                              ql::Endpoints::classDetailsParams(netclassId_.toStdString())), this);
}

void CourseDetailsScreen::getArray(const std::optional<ql::RecordList>& items) {
    // Every answer ends the waiting, whether it has records or not.
    delete waiting_;
    // A missing list counts as no records.
    const auto records = items ? ql::recordsOf<ql::CourseDetails>(*items) : std::vector<ql::CourseDetails>{};
    // Without a record there is nothing to show or to act on: the same as a failed request.
    if (records.empty()) return showFailure();
    // Only the first record is used. The widgets are built once, and later answers refill them.
    if (!course_) build(records.front());
    else update(records.front());
}

// The fresh details in place of the stored ones: the header anew, the page shown again.
void CourseDetailsScreen::update(const ql::CourseDetails& course) {
    course_ = course;
    // The header is made anew rather than refilled; deleting the old one also drops its three
    // connections.
    delete header_;
    makeHeader();
    // resizeEvent ignores its argument and is the only place that sets the header's geometry, so
    // the new header must be laid out here.
    resizeEvent(nullptr);
    header_->show();
    // The fresh record may differ in favourites membership from the stored one.
    updateFavouriteButton();
    showPage(pages_->selectedIndex());
}

void CourseDetailsScreen::makeHeader() {
    header_ = new CourseDetailsHeader(*course_, this);
    connect(header_, &CourseDetailsHeader::addToCart, this, &CourseDetailsScreen::addToCart);
    connect(header_, &CourseDetailsHeader::buyNow, this, &CourseDetailsScreen::buyNow);
    connect(header_, &CourseDetailsHeader::callHotline, this, &CourseDetailsScreen::callHotline);
}

void CourseDetailsScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    delete waiting_;
    // A failure after a course is on show leaves those details in place.
    if (!course_) showFailure();
}

void CourseDetailsScreen::showFailure() {
    // Repeated failures keep the one reload button; its click shows a new waiting view and sends
    // the request again.
    if (reload_) return;
    reload_ = new ReloadButton(this, [this] {
        waiting_ = new WaitingView(this);
        send();
    });
    reload_->setText(QStringLiteral("课程详情请求失败，点击重新加载"));
}

void CourseDetailsScreen::build(const ql::CourseDetails& course) {
    course_ = course;
    // 32 by 31 points, with its pictures set before it goes into the bar.
    favourite_ = new PictureButton();
    favourite_->resize(32, 31);
    connect(favourite_, &QAbstractButton::clicked, this, &CourseDetailsScreen::toggleFavourite);
    updateFavouriteButton();
    setRightItem(favourite_);

    makeHeader();

    pagesArea_ = new QWidget(this);
    pages_ = new SegmentedControl({{QStringLiteral("课程特色"), "social-icon.png"},
                                   {QStringLiteral("授课老师"), "star-icon.png"},
                                   {QStringLiteral("增值服务"), "settings-icon.png"}},
                                  pagesArea_);
    web_ = new WebView(pagesArea_);
    web_->setBackgroundPattern("detail_bg.png");
    // Links stay inside the page: only a jump to an anchor of the page itself is followed.
    web_->setNavigationHook([this](const QUrl& target) {
        return target.hasFragment() &&
               target.adjusted(QUrl::RemoveFragment) == web_->baseUrl().adjusted(QUrl::RemoveFragment);
    });
    // The viewport is watched only to catch its first paint.
    web_->viewport()->installEventFilter(this);
    connect(pages_, &SegmentedControl::selectedChanged, this, &CourseDetailsScreen::showPage);
    // Page 0 is loaded and the layout is done before the widgets are shown.
    showPage(0);
    resizeEvent(nullptr);
    header_->show();
    pagesArea_->show();
}

void CourseDetailsScreen::showPage(int index) {
    // Before build, pages_ and web_ are null, so a call from the switch or from outside does
    // nothing.
    if (!course_ || !web_) return;
    // The HTML is picked by the index the switch ends up with, so the page always matches the
    // selected segment.
    pages_->setSelectedIndex(index);
    web_->loadHtml(QString::fromStdString(ql::textOf(pageOf(*course_, pages_->selectedIndex()))), siteRoot());
}

bool CourseDetailsScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only the first paint counts. The signal is queued, so it goes out after the paint event has
    // finished.
    if (!firstPageDrawn_ && web_ && watched == web_->viewport() && event->type() == QEvent::Paint) {
        firstPageDrawn_ = true;
        QMetaObject::invokeMethod(this, &CourseDetailsScreen::firstPageShown, Qt::QueuedConnection);
    }
    return NavBarScreen::eventFilter(watched, event);
}

void CourseDetailsScreen::resizeEvent(QResizeEvent*) {
    // Nothing is laid out before build; once header_ exists, so do pagesArea_, pages_ and web_.
    if (!header_) return;
    header_->setGeometry(0, 0, width(), CourseDetailsHeader::kHeight);
    // Below the 170-point header, the pages area takes the rest: a 37-point switch with the web
    // view under it. A height of 600 gives an area of 430 and a web view of 393.
    pagesArea_->setGeometry(0, CourseDetailsHeader::kHeight, width(), height() - CourseDetailsHeader::kHeight);
    pages_->setGeometry(0, 0, width(), 37);
    web_->setGeometry(0, 37, width(), pagesArea_->height() - 37);
}

void CourseDetailsScreen::viewWillAppear() {
    NavBarScreen::viewWillAppear();
    updateFavouriteButton();
}

void CourseDetailsScreen::updateFavouriteButton() {
    if (!favourite_ || !course_) return;
    // The picture follows favourites membership, so it stays right after a toggle or a change made
    // on another screen.
    favourite_->setPictures(ql::StoredCourses::favourites().contains(*course_) ? "collection.png" : "nocollection.png");
}

void CourseDetailsScreen::toggleFavourite() {
    if (!course_) return;
    // toggle reports whether the course is now a favourite, which picks the notice.
    const bool now = ql::StoredCourses::favourites().toggle(*course_);
    updateFavouriteButton();
    OverlayNotice::show(window(), now ? QStringLiteral("收藏成功") : QStringLiteral("取消成功"), 1);
}

bool CourseDetailsScreen::requireLogin() {
    if (ql::LoginState::isLoggedIn()) return false;
    // The login state is cleared before the login screen is presented.
    ql::LoginState::reset();
    if (auto* to = navigator()) to->presentLogin(this);
    return true;
}

void CourseDetailsScreen::addToCart() {
    if (!course_ || requireLogin()) return;
    QString message;
    // Of the three outcomes, only AlreadyInside returns early, with a short notice and no alert.
    switch (ql::StoredCourses::cart().addToCart(*course_)) {
        case ql::StoredCourses::CartOutcome::Added: message = QStringLiteral("已加入购物车"); break;
        case ql::StoredCourses::CartOutcome::AlreadyLast: message = QStringLiteral("已在购物车中"); break;
        case ql::StoredCourses::CartOutcome::AlreadyInside:
            OverlayNotice::show(window(), QStringLiteral("购物车中已存在"), 1);
            return;
    }
    // The alert's callback may run after this screen is gone; the QPointer makes it do nothing
    // then.
    QPointer<CourseDetailsScreen> self(this);
    Alert::show(window(), QString(), message, {QStringLiteral("去购物车"), QStringLiteral("继续购买")}, 1, 0,
                [self](int index) {
                    // Button 0, "去购物车", pushes the cart; any other answer just closes the alert.
                    if (index != 0 || !self) return;
                    if (auto* stack = self->navigationStack()) stack->push(new CartScreen(), true);
                });
}

void CourseDetailsScreen::buyNow() {
    if (!course_ || requireLogin()) return;
    // The order holds just this one course.
    if (auto* to = navigator()) to->orderCourses(this, {*course_});
}

void CourseDetailsScreen::callHotline() {
    const QString number = QString::fromStdString(ql::Hotline::number());
    Alert::show(window(), QString(), QStringLiteral("拨打免费咨询电话：%1 ?").arg(number),
                {QStringLiteral("否"), QStringLiteral("是")}, 0, 0, [](int index) {
                    // Only button 1, "是", opens the telephone address.
                    if (index == 1) UrlOpener::open(QString::fromStdString(ql::Hotline::telAddress()));
                });
}

}  // namespace qlgui
