/*
 * Drives a four-state pull gesture by moving the scroll area's viewport down by the pull and
 * showing a header in the gap. Input arrives through an event filter on the viewport: scroller
 * overshoot during a drag and wheel events both lead to pullTo(), and letting go (a scroller state
 * change, the wheel's end phase or the wheelRelease_ timer) leads to release(). setState()
 * refreshes the header's texts and icons. applyOffset() moves the viewport and relays the header,
 * and slide_ animates by calling it on each frame. base_ keeps where the area lays the viewport
 * out, so it can be put back.
 */
#include "kit/PullToRefresh.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>

#include "kit/Animations.h"
#include "kit/DragScrolling.h"
#include "kit/ListBackdrop.h"
#include "kit/OverlayNotice.h"
#include "kit/Pictures.h"
#include "kit/Spinner.h"
#include "kit/Style.h"

namespace qlgui {

namespace {

// The header's texts and arrow sit in a block at its bottom edge, so that they come into view
// first as the pull grows.
constexpr int kBlockHeight = 40;
// The arrow and the spinner are both centred on this x.
constexpr int kIconX = 28;
constexpr int kIconSize = 24;
constexpr int kArrowWidth = 14;
constexpr int kArrowHeight = 28;
// Wheel input has no release: the pull ends when the wheel has been still this long.
constexpr int kWheelReleaseMs = 250;

QPixmap arrowPicture(bool up) {
    // Always drawn at kPixelRatio, whatever the screen's ratio.
    QPixmap pixmap(QSize(kArrowWidth, kArrowHeight) * Pictures::kPixelRatio);
    pixmap.setDevicePixelRatio(Pictures::kPixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (up) {
        // A bare 180° turn about the origin would draw off the pixmap; translating by the full
        // size first keeps the turned arrow inside, pointing up.
        p.translate(kArrowWidth, kArrowHeight);
        p.rotate(180);
    }
    const qreal mid = kArrowWidth / 2.0;
    p.setPen(QPen(Style::grey(), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The shaft stops short of the tip so its round cap does not poke past the filled head.
    p.drawLine(QPointF(mid, 2), QPointF(mid, kArrowHeight - 4));
    QPainterPath head;
    head.moveTo(1, kArrowHeight - 10);
    head.lineTo(mid, kArrowHeight - 1);
    head.lineTo(kArrowWidth - 1, kArrowHeight - 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Style::grey());
    p.drawPath(head);
    return pixmap;
}

}  // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, PullToRefreshOptions options)
        : QObject(area), area_(area), options_(std::move(options)) {
    header_ = new ListBackdrop(area);
    // Presses in the gap pass through to whatever lies below.
    header_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow_ = new QLabel(header_);
    arrow_->setAlignment(Qt::AlignCenter);
    spinner_ = new Spinner(Spinner::Tone::Grey, header_);
    // The spinner starts stopped; updateHeader runs it only while Refreshing.
    spinner_->stopAnimating();
    status_ = new QLabel(header_);
    status_->setFont(Style::font(14, true));
    status_->setAlignment(Qt::AlignCenter);
    status_->setStyleSheet(QStringLiteral("color: %1").arg(Style::darkGrey().name()));
    updated_ = new QLabel(header_);
    updated_->setFont(Style::font(12));
    updated_->setAlignment(Qt::AlignCenter);
    updated_->setStyleSheet(QStringLiteral("color: %1").arg(Style::grey().name()));
    header_->hide();

    viewport_ = area->viewport();
    // applied_ starts equal to base_, so a Move or Resize before any pull is taken as the new
    // base.
    base_ = applied_ = viewport_->geometry();
    viewport_->installEventFilter(this);
    // The stateChanged connection below needs a scroller, so one is created when the area has
    // none.
    if (!DragScrolling::scrollerOf(area)) DragScrolling::enable(area);
    // Letting go ends the pull: a refresh when it reached the threshold, else the header closes.
    connect(DragScrolling::scrollerOf(area), &QScroller::stateChanged, this, [this](QScroller::State now) {
        // A Refreshing header stays open here, and an Idle one has nothing to close.
        if (now != QScroller::Dragging && (state_ == State::Pulling || state_ == State::ReadyToRelease)) release();
    });

    slide_.setDuration(Animations::kTransitionMs);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    // Each frame moves the viewport; stopping slide_ leaves it where the last frame put it.
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyOffset(v.toInt()); });
    wheelRelease_.setSingleShot(true);
    wheelRelease_.setInterval(kWheelReleaseMs);
    connect(&wheelRelease_, &QTimer::timeout, this, [this] { release(); });
    // Placed before their first texts, so that nothing in the hidden header measures text.
    layoutHeader();
    updateHeader();
}

PullToRefresh::~PullToRefresh() {
    // Stopped first, so no frame calls applyOffset during teardown.
    slide_.stop();
    // While the area is being destroyed its viewport may already be gone: hence the own pointer.
    if (viewport_) {
        viewport_->removeEventFilter(this);
        if (offset_ != 0) viewport_->setGeometry(base_);
    }
    // header_ is parented to the area, not to this object, so it is deleted here; the QPointer is
    // null if the area already destroyed it, and deleting null does nothing.
    delete header_;
}

void PullToRefresh::setPullText(const QString& text) {
    options_.pullText = text;
    updateHeader();
}

void PullToRefresh::setReleaseText(const QString& text) {
    options_.releaseText = text;
    updateHeader();
}

void PullToRefresh::setLoadingText(const QString& text) {
    options_.loadingText = text;
    updateHeader();
}

void PullToRefresh::setThreshold(int points) { options_.threshold = std::max(1, points); }

// 0 means the header stays as tall as the threshold (see refreshingHeight()).
void PullToRefresh::setRefreshingHeight(int points) { options_.refreshingHeight = std::max(0, points); }

void PullToRefresh::setTimeFormat(const QString& prefix, const QString& format) {
    options_.lastUpdatedPrefix = prefix;
    options_.timeFormat = format;
    updateHeader();
}

QString PullToRefresh::statusText() const { return status_->text(); }

QString PullToRefresh::lastUpdatedText() const { return updated_->text(); }

void PullToRefresh::setLastUpdated(const QDateTime& when) {
    lastUpdated_ = when;
    updateHeader();
}

int PullToRefresh::refreshingHeight() const {
    // With the defaults, 0 and 65, the header stays 65 tall.
    return options_.refreshingHeight > 0 ? options_.refreshingHeight : options_.threshold;
}

void PullToRefresh::beginRefreshing() {
    // The guard keeps a second call from emitting refreshRequested again.
    if (state_ == State::Refreshing) return;
    wheelRelease_.stop();
    setState(State::Refreshing);
    moveContentTo(refreshingHeight(), true);
    emit refreshRequested();
}

void PullToRefresh::finishRefreshing(const QDateTime& updated) {
    // failRefreshing passes an invalid time, so the last update time stays.
    if (updated.isValid()) lastUpdated_ = updated;
    if (state_ == State::Refreshing) {
        setState(State::Idle);
        // Only a refresh in progress closes the header; otherwise the texts just take the new
        // time.
        moveContentTo(0, true);
    }
    updateHeader();
}

void PullToRefresh::failRefreshing(QWidget* screen) {
    finishRefreshing(QDateTime());
    OverlayNotice::show(screen, QString::fromUtf8(kFailedText), kFailedNoticeSeconds, true);
}

void PullToRefresh::simulatePull(int points) {
    if (state_ == State::Refreshing) return;
    // A pull already open may go on anywhere, but a new one starts only with the list at its top.
    if (offset_ == 0 && !atTop()) return;
    pullTo(points);
}

void PullToRefresh::simulateRelease() { release(); }

bool PullToRefresh::atTop() const {
    if (!area_) return false;
    const QScrollBar* bar = area_->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

void PullToRefresh::pullTo(int points) {
    slide_.stop();
    // The cap is the area's height, or the threshold when that is larger, so the threshold is
    // always reachable: a 40-tall area with threshold 65 allows 65.
    const int limit = area_ ? std::max(area_->height(), options_.threshold) : options_.threshold;
    const int pull = std::clamp(points, 0, limit);
    applyOffset(pull);
    // With threshold 65: 0 is Idle, 30 is Pulling, 65 or more is ReadyToRelease.
    setState(pull == 0 ? State::Idle : pull >= options_.threshold ? State::ReadyToRelease : State::Pulling);
}

void PullToRefresh::release() {
    wheelRelease_.stop();
    // Ignored while refreshing, so the header stays at refreshingHeight.
    if (state_ == State::Refreshing) return;
    if (state_ == State::ReadyToRelease) {
        setState(State::Refreshing);
        moveContentTo(refreshingHeight(), true);
        emit refreshRequested();
        return;
    }
    // Idle or Pulling: the header closes.
    setState(State::Idle);
    moveContentTo(0, true);
}

void PullToRefresh::setState(State state) {
    // Repeated pulls within one state neither emit again nor redraw the header.
    if (state_ == state) return;
    state_ = state;
    updateHeader();
    emit stateChanged(state);
}

void PullToRefresh::moveContentTo(int offset, bool animated) {
    slide_.stop();
    // Without animation, or when already at the target, the offset is applied at once.
    if (!animated || !Animations::enabled() || offset == offset_) {
        applyOffset(offset);
        return;
    }
    slide_.setStartValue(offset_);
    slide_.setEndValue(offset);
    slide_.start();
}

void PullToRefresh::applyOffset(int offset) {
    if (!viewport_) return;
    QWidget* viewport = viewport_;
    // The base is read only while the viewport is unmoved; afterwards its geometry includes the
    // offset and would shift the base.
    if (offset_ == 0) base_ = viewport->geometry();
    offset_ = offset;
    applied_ = base_.translated(0, offset);
    // applying_ tells eventFilter that a Move or Resize delivered during this call is our own.
    applying_ = true;
    viewport->setGeometry(applied_);
    applying_ = false;
    layoutHeader();
}

void PullToRefresh::layoutHeader() {
    if (!header_) return;
    // The header fills the gap from the viewport's unmoved top down to its moved top, so its
    // height is the offset.
    header_->setGeometry(base_.x(), base_.y(), base_.width(), offset_);
    header_->setVisible(offset_ > 0);
    header_->raise();
    // The block sits at the header's bottom edge: with a pull of 20, top is -20 and only the
    // block's lower half shows.
    const int top = offset_ - kBlockHeight;
    const int iconY = top + (kBlockHeight - kIconSize) / 2;
    // The arrow is kIconSize wide and kArrowHeight tall, centred in the block at top + 6.
    arrow_->setGeometry(kIconX - kIconSize / 2, top + (kBlockHeight - kArrowHeight) / 2, kIconSize, kArrowHeight);
    spinner_->setGeometry(kIconX - kIconSize / 2, iconY, kIconSize, kIconSize);
    status_->setGeometry(0, top + 2, base_.width(), 20);
    updated_->setGeometry(0, top + 22, base_.width(), 16);
}

void PullToRefresh::updateHeader() {
    switch (state_) {
        case State::Idle:
        case State::Pulling: status_->setText(options_.pullText); break;
        case State::ReadyToRelease: status_->setText(options_.releaseText); break;
        case State::Refreshing: status_->setText(options_.loadingText); break;
    }
    const bool refreshing = state_ == State::Refreshing;
    arrow_->setVisible(!refreshing);
    // Redrawn on each call; it points up once the pull is ReadyToRelease.
    arrow_->setPixmap(arrowPicture(state_ == State::ReadyToRelease));
    if (refreshing)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    // Without a valid time the second line stays empty.
    updated_->setText(lastUpdated_.isValid()
                          ? options_.lastUpdatedPrefix + lastUpdated_.toString(options_.timeFormat)
                          : QString());
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport is watched; once it is deleted the QPointer is null and every event
    // passes.
    if (!viewport_ || watched != viewport_) return false;
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: {
            // The scroll area laid its viewport out anew: take that as the place to move from.
            if (applying_) break;
            const QRect now = viewport_->geometry();
            // A late event reporting the geometry we applied must not become the base, or the next
            // offset would stack on top of it.
            if (offset_ != 0 && now == applied_) break;  // our own move, reported late
            base_ = now;
            // The same offset is applied on the new base, so the gap keeps its size after a
            // relayout.
            if (offset_ != 0) applyOffset(offset_);
            break;
        }
        // When handleScroll returns true, the list never moves its viewport by the overshoot
        // itself.
        case QEvent::Scroll: return handleScroll(static_cast<QScrollEvent*>(event));
        case QEvent::Wheel: return handleWheel(event);
        default: break;
    }
    return false;
}

bool PullToRefresh::dragging() const {
    const QScroller* scroller = DragScrolling::scrollerOf(area_);
    return scroller && scroller->state() == QScroller::Dragging;
}

// The scroller reports a drag past the top as overshoot, which the list would show by moving its
// viewport. While the header is involved it moves the viewport instead, and the list only scrolls.
bool PullToRefresh::handleScroll(QScrollEvent* event) {
    // Overshoot past the top has a negative y, so its negation is the pull; overshoot past the
    // bottom gives 0.
    const int pull = std::max(0, qRound(-event->overshootDistance().y()));
    // Ordinary scrolling passes through when nothing is or was overshot and the header is closed.
    if (pull == 0 && !overshooting_ && offset_ == 0) return false;
    // Still true on the event that brings the overshoot back to 0, so that last event is handled
    // here too.
    overshooting_ = pull > 0;
    // The event is consumed, so the scroll position it carries is applied to the bars here.
    area_->horizontalScrollBar()->setValue(qRound(event->contentPos().x()));
    area_->verticalScrollBar()->setValue(qRound(event->contentPos().y()));
    // Once let go, the header opens or closes by itself, whatever the scroller springs back.
    if (state_ != State::Refreshing && dragging()) pullTo(pull);
    return true;
}

bool PullToRefresh::handleWheel(QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (state_ == State::Refreshing) return false;
    // Pixel deltas are used as they come; otherwise the angle is divided by 4, so one 120-unit
    // notch pulls 30 points.
    const int delta = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 4;
    // A wheel's end phase releases an open pull at once, without waiting for the timer.
    if (wheel->phase() == Qt::ScrollEnd) {
        if (offset_ == 0) return false;
        release();
        return true;
    }
    // A new pull needs a positive delta with the list at its top; once open, negative deltas
    // shrink it.
    if (offset_ == 0 && (delta <= 0 || !atTop())) return false;
    // For example, offset 50 and delta -30 leave a pull of 20.
    pullTo(std::max(0, offset_ + delta));
    // Every wheel event restarts the timer, so the release comes 250 ms after the last one.
    if (offset_ == 0)
        wheelRelease_.stop();
    else
        wheelRelease_.start();
    return true;
}

}  // namespace qlgui
