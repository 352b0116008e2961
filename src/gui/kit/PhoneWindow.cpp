/*
 * Builds the simulated phone: a black status bar whose three readings each run on their own timer,
 * and a fixed-size window that lays one content widget beneath it. The activity spinner follows
 * NetworkActivity every 100 ms, and the clock is read again each second. The network type is
 * probed every five seconds on a pool thread; a shared flag keeps a single probe in flight, and a
 * guarded pointer carries the result back to the GUI thread. The window swaps content, turns to
 * landscape by swapping its fixed width and height, and hands Alt+Left and unhandled keys to the
 * content when it is a NavigationStack.
 */
#include "kit/PhoneWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QShortcut>
#include <QPainter>
#include <QThreadPool>
#include <atomic>

#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/Spinner.h"
#include "kit/Style.h"
#include "platform/Clock.h"
#include "platform/NetworkActivity.h"
#include "protocol/NetworkType.h"

namespace qlgui {

namespace {
constexpr int kActivityPollMs = 100;
constexpr int kClockMs = 1000;
// The network probe opens a connection: often enough to follow a change, rarely enough
// to cost nothing.
constexpr int kNetworkPollMs = 5000;

// The app's clock (fixed by QINGLAN_FIXED_TIME), in local time.
QTime appTime() { return QDateTime::fromMSecsSinceEpoch(ql::Clock::nowMs()).time(); }
}  // namespace

PhoneStatusBar::PhoneStatusBar(QWidget* parent)
        : QWidget(parent),
          network_(new QLabel(this)),
          clock_(new QLabel(this)),
          activity_(new Spinner(Spinner::Tone::White, this)),
          source_([] { return ql::NetworkType::current(); }),
          time_(appTime),
          probing_(std::make_shared<std::atomic<bool>>(false)) {
    // White text, because paintEvent fills the whole bar black.
    for (QLabel* l : {network_, clock_}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }
    network_->setFont(Style::font(12));
    clock_->setFont(Style::font(12, true));
    network_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    clock_->setAlignment(Qt::AlignCenter);
    activity_->resize(14, 14);
    // The spinner starts out stopped; the activity timer starts it only once NetworkActivity
    // reports something visible.
    activity_->stopAnimating();

    activityTimer_.setInterval(kActivityPollMs);
    connect(&activityTimer_, &QTimer::timeout, this, [this] {
        const bool on = ql::NetworkActivity::visible();
        // The spinner is touched only when its state has to change, so polling ten times a second
        // does not restart its animation.
        if (on != activity_->isAnimating()) on ? activity_->startAnimating() : activity_->stopAnimating();
    });
    activityTimer_.start();

    clockTimer_.setInterval(kClockMs);
    connect(&clockTimer_, &QTimer::timeout, this, &PhoneStatusBar::tick);
    clockTimer_.start();
    // One tick now fills the clock without waiting a second for the first timeout.
    tick();

    networkTimer_.setInterval(kNetworkPollMs);
    connect(&networkTimer_, &QTimer::timeout, this, &PhoneStatusBar::refreshNetwork);
    networkTimer_.start();
    // The first reading waits for the event loop, so an owner can set its own source first.
    QTimer::singleShot(0, this, &PhoneStatusBar::refreshNetwork);
}

bool PhoneStatusBar::activityShown() const { return activity_->isAnimating(); }

QString PhoneStatusBar::networkLabel(const std::string& type) {
    if (type == "wifi") return QStringLiteral("WiFi");
    if (type == "3g") return QStringLiteral("3G");
    // Any other type, including an empty string, shows the no-network text.
    return QStringLiteral("无网络");
}

void PhoneStatusBar::setNetworkSource(NetworkSource source) {
    source_ = std::move(source);
    refreshNetwork();
}

void PhoneStatusBar::refreshNetwork() {
    // exchange sets the flag and returns its old value. With no source, or with a probe already
    // running, nothing starts, so a timer tick during a slow probe is dropped rather than queued.
    if (!source_ || probing_->exchange(true)) return;
    QPointer<PhoneStatusBar> self = this;
    // The worker captures copies of the source and the flag's shared pointer rather than this, so
    // it keeps what it needs even if the bar goes away mid-probe. The flag is cleared before the
    // result is posted, so the next tick may probe again.
    QThreadPool::globalInstance()->start([self, source = source_, probing = probing_] {
        const std::string type = source();
        probing->store(false);
        const QString text = networkLabel(type);
        // The answer is applied on the GUI thread, if the bar is still there.
        QMetaObject::invokeMethod(
                qApp, [self, text] {
                    if (self) self->network_->setText(text);
                },
                Qt::QueuedConnection);
    });
}

void PhoneStatusBar::setTimeSource(TimeSource source) {
    // An empty source falls back to the app clock, so tick never calls an empty function.
    time_ = source ? std::move(source) : TimeSource(appTime);
    tick();
}

void PhoneStatusBar::tick() { clock_->setText(time_().toString(QStringLiteral("HH:mm"))); }

void PhoneStatusBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

void PhoneStatusBar::resizeEvent(QResizeEvent*) {
    network_->setGeometry(6, 0, 90, height());
    // The clock is an 80-point label centred on the bar: on a 320-point bar it starts at x = 120.
    clock_->setGeometry(width() / 2 - 40, 0, 80, height());
    // The spinner sits 6 points from the right edge, centred vertically: for a 14-point spinner on
    // a 320-point bar, x = 300.
    activity_->move(width() - 6 - activity_->width(), (height() - activity_->height()) / 2);
}

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent), status_(new PhoneStatusBar(this)) {
    setFixedSize(Style::kScreenWidth, Style::kScreenHeight);
    setWindowTitle(QStringLiteral("青岚网校"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    status_->setGeometry(0, 0, width(), Style::kStatusBarHeight);
    // Alt+Left, the desktop's back, is a shortcut of the window: the widget with the focus (a
    // button, a list) would otherwise take the arrow for itself. An open alert or sheet goes first.
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this] {
        // In landscape the shortcut does nothing: the content is hidden then.
        if (isLandscape()) return;
        ModalLayer* layer = Alert::visible(this);
        if (!layer) layer = ActionSheet::visible(this);
        if (layer) {
            // A layer without a cancel button (negative index) swallows the key without closing.
            if (layer->cancelIndex() >= 0) layer->press(layer->cancelIndex());
            return;
        }
        // Content that is not a NavigationStack ignores the shortcut.
        if (auto* stack = qobject_cast<NavigationStack*>(content_.data())) stack->goBack();
    });
}

void PhoneWindow::setContent(QWidget* content) {
    // Setting the same widget again would otherwise delete the content just installed.
    if (content_ == content) return;
    if (content_) {
        content_->hide();
        // deleteLater lets a call made from within the old content's own slots return before the
        // widget is destroyed.
        content_->deleteLater();
    }
    content_ = content;
    if (!content) return;
    content->setParent(this);
    // The content fills the window below the status bar: full width, window height minus the bar's
    // height.
    content->setGeometry(0, Style::kStatusBarHeight, width(), height() - Style::kStatusBarHeight);
    content->show();
    // Overlays (alerts, notices) stay above the content.
    content->lower();
}

void PhoneWindow::setLandscape(bool landscape) {
    if (landscape == isLandscape()) return;
    // Width and height are swapped, and isLandscape reads the orientation from them, so no
    // separate flag is kept.
    if (landscape) setFixedSize(Style::kScreenHeight, Style::kScreenWidth);
    else setFixedSize(Style::kScreenWidth, Style::kScreenHeight);
    // While hidden, the content keeps its portrait geometry, because resizeEvent leaves it alone
    // in landscape.
    if (content_) content_->setVisible(!landscape);
}

void PhoneWindow::keyPressEvent(QKeyEvent* event) {
    auto* stack = qobject_cast<NavigationStack*>(content_.data());
    // Only in portrait, and only for a key the stack reports as handled, is the event accepted;
    // otherwise the base class passes it on.
    if (stack && !isLandscape() && stack->handleKey(event)) event->accept();
    else QWidget::keyPressEvent(event);
}

void PhoneWindow::resizeEvent(QResizeEvent*) {
    status_->setGeometry(0, 0, width(), Style::kStatusBarHeight);
    // In landscape the content is skipped, so it keeps its portrait size for when the phone turns
    // back.
    if (content_ && !isLandscape())
        content_->setGeometry(0, Style::kStatusBarHeight, width(), height() - Style::kStatusBarHeight);
}

}  // namespace qlgui
