/*
 * A controller keeps the message and progress itself and holds a guarded pointer to a bar widget
 * that is built on the first show() with a window. Every setter stores its value first and pushes
 * it to the bar only if one exists, and ensureView() copies the state in, so updates made before
 * the bar exists still appear. finish() and the close button arm a single-shot timer that ends in
 * hide(), and show() cancels it. The view paints the message, a faint track and the filled line,
 * and holds the close cross at its right end.
 */
#include "kit/StatusBarProgress.h"

#include <QAbstractButton>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "kit/Style.h"

namespace qlgui {

namespace {

// The line takes the bottom kLineHeight points of the bar, and kCloseWidth is kept clear of text
// on the right for the close button.
constexpr int kLineHeight = 2;
constexpr int kCloseWidth = 24;
const QColor kLineColour(254, 104, 10);
const QColor kTrackColour(255, 255, 255, 50);

// A cross on the black bar, easy to hit at the right end.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("关闭"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A translucent white wash while pressed is the button's only press feedback.
        if (isDown()) p.fillRect(rect(), QColor(255, 255, 255, 40));
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        constexpr qreal r = 4;
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
    }
};

}  // namespace

// The drawn bar: black like the status bar under it, so the clock and network type do not
// show through, with the message on the left and the line along the bottom.
class StatusBarProgressView : public QWidget {
public:
    explicit StatusBarProgressView(QWidget* parent) : QWidget(parent), close_(new CloseButton(this)) {
        setFont(Style::font(12));
        // The paint fills the whole rect with black, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    CloseButton* closeButton() const { return close_; }
    void set(const QString& text, double progress) {
        text_ = text;
        progress_ = progress;
        update();
    }

protected:
    // The close button spans the full height at the right end and follows every resize.
    void resizeEvent(QResizeEvent*) override { close_->setGeometry(width() - kCloseWidth, 0, kCloseWidth, height()); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(Qt::white);
        // The text starts 8 points in, stops short of the close button and sits above the line.
        p.drawText(QRect(8, 0, width() - 8 - kCloseWidth, height() - kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   text_);
        const QRect track(0, height() - kLineHeight, width(), kLineHeight);
        p.fillRect(track, kTrackColour);
        // For example, a 320-point track at 0.37 fills 118.4, which rounds to 118 points.
        p.fillRect(QRect(track.topLeft(), QSize(static_cast<int>(std::lround(track.width() * progress_)), kLineHeight)),
                   kLineColour);
    }

private:
    CloseButton* close_;
    QString text_;
    double progress_ = 0;
};

// Starts with the running text at 0, so text() already reads the running message before any
// update.
StatusBarProgress::StatusBarProgress(QObject* parent) : QObject(parent), text_(runningText(0)) {
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHideDelayMs);
    connect(&hideTimer_, &QTimer::timeout, this, &StatusBarProgress::hide);
}

// The bar is parented to a window, not to this object, so it is deleted here; if the window
// already deleted it, the QPointer is null and deleting null does nothing.
StatusBarProgress::~StatusBarProgress() { delete view_.data(); }

QString StatusBarProgress::runningText(double fraction) {
    // Rounded like printf's "%.0f", so 0.99 stored as a float still reads 99 %.
    return QString::asprintf("正在离线: %.0f%%", fraction * 100);
}

QString StatusBarProgress::finishedText() { return QString::asprintf("离线完成 %.0f%%", 100.0); }

void StatusBarProgress::ensureView(QWidget* window) {
    if (!view_) {
        // Without a bar and without a window there is nothing to build on, and show() then returns
        // early.
        if (!window) return;
        view_ = new StatusBarProgressView(window);
        // The lambda's context is this, so the connection ends with the controller; the signal
        // goes out before the delayed hide is armed.
        connect(view_->closeButton(), &QAbstractButton::clicked, this, [this] {
            emit closeRequested();
            hideLater();
        });
    } else if (window && view_->parentWidget() != window) {
        // A later show() over another window moves the one bar there instead of building a second;
        // setParent() leaves it hidden until show() shows it.
        view_->setParent(window);
    }
    // Copies in any message or progress set while there was no bar, or before it moved.
    view_->set(text_, progress_);
}

void StatusBarProgress::show(QWidget* window) {
    ensureView(window);
    if (!view_) return;
    // A bar shown again must not be taken down by a hide still armed from finish() or a close.
    hideTimer_.stop();
    QWidget* host = view_->parentWidget();
    // Without a host the bar takes the full screen width.
    view_->setGeometry(0, 0, host ? host->width() : Style::kScreenWidth, Style::kStatusBarHeight);
    // Raised so that siblings added to the window after it do not cover it.
    view_->raise();
    view_->show();
}

void StatusBarProgress::hide() {
    hideTimer_.stop();
    if (view_) view_->hide();
}

bool StatusBarProgress::isShown() const { return view_ && !view_->isHidden(); }

void StatusBarProgress::hideLater() { hideTimer_.start(); }

void StatusBarProgress::setProgress(double fraction) {
    // For example, 1.3 becomes 1.0 and -0.2 becomes 0.0; the message is rebuilt from the clamped
    // value.
    progress_ = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    text_ = runningText(progress_);
    if (view_) view_->set(text_, progress_);
}

void StatusBarProgress::setMessage(const QString& text) {
    text_ = text;
    if (view_) view_->set(text_, progress_);
}

void StatusBarProgress::finish(const QString& text) {
    progress_ = 1.0;
    text_ = text;
    if (view_) view_->set(text_, progress_);
    // The view shows the full line and final text first; the timer then hides it after
    // kHideDelayMs.
    hideLater();
}

QWidget* StatusBarProgress::widget() const { return view_.data(); }

QAbstractButton* StatusBarProgress::closeButton() const { return view_ ? view_->closeButton() : nullptr; }

}  // namespace qlgui
