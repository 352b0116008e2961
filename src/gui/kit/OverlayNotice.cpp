/*
 * Queues transient notices per window. show() builds a hidden child that covers `over`, then calls
 * arrive(), either at once or when the delay timer fires. arrive() gives each notice a rising
 * arrival number. It either replaces a showing or waiting notice that has the same text, or it
 * appears, or it waits while another notice shows. When a showing notice closes or is destroyed,
 * showNextIn() shows the waiting notice with the smallest number. Notices are found among all of
 * the window's children, so notices over different views of one window share one queue.
 */
#include "kit/OverlayNotice.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "kit/Style.h"

namespace qlgui {

namespace {
constexpr int kPadding = 16;
constexpr int kBadge = 37;
constexpr int kMaxTextWidth = 220;

// Negative seconds are clamped to 0 and the result is rounded to whole milliseconds: 1.5 gives
// 1500 and -2 gives 0. A result of 0 means no delay, or no hide timer for the stay time.
int toMs(double seconds) { return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)); }
}  // namespace

OverlayNotice::OverlayNotice(QWidget* over, const QString& text, bool orange, int stayMs)
        : QWidget(over), text_(text), orange_(orange), stayMs_(stayMs), window_(over->window()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Style::font(15, true));
    setGeometry(over->rect());
    hide();
    over->installEventFilter(this);
    showTimer_.setSingleShot(true);
    hideTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &OverlayNotice::arrive);
    connect(&hideTimer_, &QTimer::timeout, this, &OverlayNotice::close);
}

OverlayNotice::~OverlayNotice() {
    // Taken away with the view it showed over: the next one in the window gets its turn.
    if (state_ == State::Showing && window_)
        QTimer::singleShot(0, window_.data(), [window = window_] { showNextIn(window); });
}

OverlayNotice* OverlayNotice::show(QWidget* over, const QString& text, double seconds, bool orangeCustomView,
                                   double delaySeconds) {
    if (!over) return nullptr;
    auto* notice = new OverlayNotice(over, text, orangeCustomView, toMs(seconds));
    const int delayMs = toMs(delaySeconds);
    if (delayMs > 0)
        notice->showTimer_.start(delayMs);
    else
        notice->arrive();
    return notice;
}

QList<OverlayNotice*> OverlayNotice::noticesIn(QWidget* window) {
    QList<OverlayNotice*> out;
    if (!window) return out;
    for (auto* n : window->findChildren<OverlayNotice*>())
        if (n->state_ != State::Closed) out << n;
    return out;
}

void OverlayNotice::arrive() {
    static quint64 arrivals = 0;
    // The counter is shared by every window; only the relative order of the numbers matters.
    order_ = ++arrivals;
    bool busy = false;
    for (OverlayNotice* other : noticesIn(window_)) {
        // A notice still in its delay neither blocks this one nor is replaced by it.
        if (other == this || other->state_ == State::Delayed) continue;
        if (other->text_ == text_) {
            // The same words again: this one stands in the other's place, showing or waiting.
            const bool wasShowing = other->state_ == State::Showing;
            // Taking over the older notice's number keeps its place in the queue. For example, if
            // a waiting notice held number 3, its replacement waits with 3 instead of the newer
            // number.
            order_ = other->order_;
            other->state_ = State::Closed;
            other->hide();
            other->deleteLater();
            // The other notice's slot is now free, so the replacement shows at once and its stay
            // time starts from now.
            if (wasShowing) return appear();
            state_ = State::Waiting;
            return;
        }
        busy = busy || other->state_ == State::Showing;
    }
    if (busy)
        state_ = State::Waiting;
    else
        appear();
}

void OverlayNotice::appear() {
    state_ = State::Showing;
    QWidget::show();
    raise();
    if (stayMs_ > 0) hideTimer_.start(stayMs_);
}

void OverlayNotice::showNextIn(QWidget* window) {
    OverlayNotice* next = nullptr;
    for (OverlayNotice* n : noticesIn(window)) {
        // While any notice is showing, the window is busy and every waiting notice keeps waiting.
        if (n->state_ == State::Showing) return;
        if (n->state_ == State::Waiting && (!next || n->order_ < next->order_)) next = n;
    }
    if (next) next->appear();
}

OverlayNotice* OverlayNotice::visible(QWidget* over) {
    if (!over) return nullptr;
    // Only the direct children of `over` are checked, not every notice in the window.
    for (QObject* kid : over->children()) {
        auto* n = qobject_cast<OverlayNotice*>(kid);
        if (n && n->state_ == State::Showing) return n;
    }
    return nullptr;
}

void OverlayNotice::close() {
    if (state_ == State::Closed) return;
    const bool wasShowing = state_ == State::Showing;
    state_ = State::Closed;
    showTimer_.stop();
    hideTimer_.stop();
    hide();
    deleteLater();
    // Only closing a showing notice frees the window; closing a delayed or waiting notice changes
    // no one's turn.
    if (wasShowing) showNextIn(window_);
}

bool OverlayNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QRect OverlayNotice::boxRect() const {
    const QFontMetrics fm(font());
    const QRect text = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 1000), Qt::AlignCenter | Qt::TextWordWrap, text_);
    // With the badge, the box is at least 37 + 32 = 69 wide, and its height also includes the
    // badge and an 8-pixel gap below it.
    int w = std::max(text.width(), orange_ ? kBadge : 0) + 2 * kPadding;
    int h = text.height() + 2 * kPadding + (orange_ ? kBadge + 8 : 0);
    // For example, plain text 40 high gives h = 72, so w is at least 54.
    w = std::max(w, h * 3 / 4);  // never a thin sliver
    QRect box(0, 0, w, h);
    box.moveCenter(rect().center());
    return box;
}

void OverlayNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, Style::noticeBackground());
    QRect textRect = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (orange_) {
        // The custom view: an orange disc with an exclamation mark.
        QRect badge(0, textRect.top(), kBadge, kBadge);
        badge.moveLeft(box.center().x() - kBadge / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Style::orange());
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(Style::font(24, true));
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
        // The text starts 8 pixels below the badge, matching the height that boxRect() adds for
        // the badge.
        textRect.setTop(badge.bottom() + 8);
    }
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text_);
}

}  // namespace qlgui
