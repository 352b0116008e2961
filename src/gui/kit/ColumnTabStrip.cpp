/*
 * Draws and drives the column tab strip. setColumns() measures each name into widths_, and
 * contentRect() adds those widths up to place tabs in content coordinates; offset_ shifts them
 * into the strip. Two animations share one easing: markerSlide_ runs from 0 to 1 and blends
 * markerFrom_ into markerTo_, while scroll_ feeds offsets through setScrollOffset(), which clamps
 * them. Press, move and release tell a tap from a drag, and a tap ends in selectTab() followed by
 * tabSelected(). The shadow is a sibling widget in the parent, and event() moves it whenever the
 * strip moves, changes size, is raised or is shown or hidden.
 */
#include "kit/ColumnTabStrip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "kit/Animations.h"
#include "kit/Pictures.h"
#include "kit/Style.h"

namespace qlgui {

namespace {

constexpr int kTabPadding = 14;  // each side of a column name
// kCapWidth also serves as the margin that scrollIntoView() leaves beside a tab.
constexpr int kCapWidth = 16;    // the faded end pictures
constexpr int kTextPointSize = 15;
// The chosen column's name takes the marker's accent colour.
const QColor kChosenText(254, 104, 10);
// Pictures are looked up by name at every paint. When a picture is missing, the code draws plain
// shapes or fills with white instead.
const QString kBackground = QStringLiteral("news_tap_background.png");
const QString kLeftCap = QStringLiteral("news_tap_left.png");
const QString kRightCap = QStringLiteral("news_tap_right.png");
const QString kMarker = QStringLiteral("news_tap_inside.png");
const QString kEditPicture = QStringLiteral("outspread.png");

// The edit button: the strip's background, a hairline on its left and the expand arrow
// pointing down.
class EditButton : public QAbstractButton {
public:
    explicit EditButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("编辑栏目"));
    }

protected:
    // The strip's background picture is scaled to the whole strip, and only the slice at this
    // button's x is drawn, so the button continues the strip's picture without a seam.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        if (const QPixmap bg = Pictures::scaled(kBackground, parentWidget()->size()); !bg.isNull())
            p.drawPixmap(QPoint(0, 0), bg, QRect(QPoint(x(), 0), size()));
        else
            p.fillRect(rect(), Qt::white);
        if (isDown()) p.fillRect(rect(), QColor(0, 0, 0, 30));
        // A 1-point hairline with a 10-point gap at each end; at a height of 45 it covers rows 10
        // to 34.
        p.fillRect(QRect(0, 10, 1, height() - 20), Style::lightGrey());

        const QPixmap arrow = Pictures::pixmap(kEditPicture);
        p.translate(width() / 2.0, height() / 2.0);
        // Rotating 90° turns a right-pointing arrow to point down. This applies both to the
        // picture and to the fallback chevron, whose points open to the right.
        p.rotate(90);
        if (!arrow.isNull()) {
            // Using the device-independent size draws a high-density picture at its point size,
            // centred on the translated origin.
            const QSizeF s = arrow.deviceIndependentSize();
            p.drawPixmap(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), arrow, arrow.rect());
        } else {
            p.setPen(QPen(Style::grey(), 1.8));
            p.drawPolyline(QPolygonF({QPointF(-2, -5), QPointF(3, 0), QPointF(-2, 5)}));
        }
    }
};

// The strip's shadow: painted rather than a blurred copy of the strip, which would render the
// strip twice on every change.
class StripShadow : public QWidget {
public:
    // Row 0 takes the full colour and row 1 half its alpha; for example, alpha 0.4 gives 0.2 on
    // the lower row.
    static constexpr int kHeight = 2;
    StripShadow(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
        // Touches pass through the shadow to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, width(), 1, color_);
        QColor fading = color_;
        fading.setAlphaF(color_.alphaF() / 2);
        p.fillRect(0, 1, width(), 1, fading);
    }

private:
    QColor color_;
};

}  // namespace

ColumnTabStrip::ColumnTabStrip(QWidget* parent) : QWidget(parent), edit_(new EditButton(this)) {
    setFont(Style::font(kTextPointSize));
    resize(Style::kScreenWidth, kHeight);
    connect(edit_, &QAbstractButton::clicked, this, &ColumnTabStrip::editRequested);

    // markerSlide_ only produces t from 0 to 1. For example, from x 0 and width 64 to x 128 and
    // width 80, t 0.5 gives x 64 and width 72.
    markerSlide_.setStartValue(0.0);
    markerSlide_.setEndValue(1.0);
    markerSlide_.setDuration(Animations::kTransitionMs);
    markerSlide_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&markerSlide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const qreal t = v.toReal();
        auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
        markerRect_ = QRectF(mix(markerFrom_.x(), markerTo_.x()), 0, mix(markerFrom_.width(), markerTo_.width()),
                             kHeight);
        update();
    });

    // The start and end values are set again for each scroll in scrollIntoView(), and every value
    // goes through setScrollOffset(), so each value is clamped.
    scroll_.setDuration(Animations::kTransitionMs);
    scroll_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setScrollOffset(v.toInt()); });
}

// The chosen name is read before names_ is replaced. Example: with [A, B, C] and B chosen, [B, C]
// keeps B at index 0 without a signal. [C, D] falls back to 0 and signals. An empty list chooses
// -1 without a signal. When nothing was chosen before, the first tab is chosen without a signal.
void ColumnTabStrip::setColumns(const QStringList& names) {
    const QString chosen = selected_ >= 0 && selected_ < names_.size() ? names_[selected_] : QString();
    names_ = names;
    layoutTabs();
    int keep = chosen.isNull() ? -1 : static_cast<int>(names_.indexOf(chosen));
    const bool fellBack = keep < 0 && !chosen.isNull() && !names_.isEmpty();
    if (keep < 0) keep = names_.isEmpty() ? -1 : 0;
    selected_ = keep;
    // Both animations are stopped, so a running slide or scroll cannot later overwrite the marker
    // or the offset with rects from the old tabs.
    markerSlide_.stop();
    scroll_.stop();
    markerRect_ = markerTo_ = contentRect(selected_);
    setScrollOffset(offset_);  // the new tabs may be narrower
    if (selected_ >= 0) scrollIntoView(selected_, false);
    update();
    // The signal is emitted last, so a slot that reads selectedIndex() or tabRect() sees the new
    // layout.
    if (fellBack) emit selectionFellBack(selected_);
}

void ColumnTabStrip::selectTab(int index, bool animated) {
    if (index < 0 || index >= names_.size()) return;
    // The check runs before selected_ changes. Starting from -1 there is no marker position to
    // slide from, and a hidden strip jumps straight to the new tab.
    const bool slide = animated && Animations::enabled() && selected_ >= 0 && isVisible();
    selected_ = index;
    markerSlide_.stop();
    markerTo_ = contentRect(index);
    if (slide) {
        // The slide starts from where the marker is drawn now, so choosing again mid-slide carries
        // on from there instead of jumping.
        markerFrom_ = markerRect_;
        markerSlide_.start();
    } else {
        markerRect_ = markerTo_;
    }
    // The scroll is animated exactly when the marker slides.
    scrollIntoView(index, slide);
    update();
}

// Width is the name's advance plus 14 on each side, at least 64. For example, a 30-point name
// gives 58, which is raised to 64.
void ColumnTabStrip::layoutTabs() {
    const QFontMetrics fm(font());
    widths_.clear();
    for (const QString& name : names_)
        widths_.push_back(std::max(kMinTabWidth, fm.horizontalAdvance(name) + 2 * kTabPadding));
}

// The tab's x is the sum of the widths before it. For example, widths [64, 80, 70] at index 2 give
// x 144 and width 70.
QRectF ColumnTabStrip::contentRect(int index) const {
    if (index < 0 || index >= widths_.size()) return {};
    int x = 0;
    for (int i = 0; i < index; ++i) x += widths_[i];
    return QRectF(x, 0, widths_[index], kHeight);
}

int ColumnTabStrip::contentWidth() const {
    int w = 0;
    for (int x : widths_) w += x;
    return w;
}

// A 320-wide strip leaves 280 for tabs. A strip narrower than the edit button gets an empty area,
// never a negative one.
QRect ColumnTabStrip::tabArea() const { return QRect(0, 0, std::max(0, width() - kEditWidth), height()); }

QRect ColumnTabStrip::tabRect(int index) const {
    return contentRect(index).translated(-offset_, 0).toRect();
}

// Points outside tabArea() find nothing, including those over the edit button where a tab may lie
// scrolled beneath it.
int ColumnTabStrip::tabAt(QPoint pos) const {
    if (!tabArea().contains(pos)) return -1;
    for (int i = 0; i < names_.size(); ++i)
        if (tabRect(i).contains(pos)) return i;
    return -1;
}

// For example, 400 of content in a 280 area allows 120. Content that fits allows 0.
int ColumnTabStrip::maxScrollOffset() const { return std::max(0, contentWidth() - tabArea().width()); }

void ColumnTabStrip::setScrollOffset(int offset) {
    offset = std::clamp(offset, 0, maxScrollOffset());
    if (offset == offset_) return;
    offset_ = offset;
    update();
}

// Example: with area 280 and offset 0, a tab at x 250 with width 64 has its right edge at 314, so
// the target becomes 314 + 16 - 280 = 50. With offset 100, a tab at x 40 gives 40 - 16 = 24.
void ColumnTabStrip::scrollIntoView(int index, bool animated) {
    const QRectF r = contentRect(index);
    const int area = tabArea().width();
    // An out-of-range index yields an empty rect, and a strip no wider than the edit button has no
    // area, so neither one scrolls.
    if (r.isEmpty() || area <= 0) return;
    // Keep the neighbours' edges peeking out past the faded ends, so the user sees there is more.
    const int margin = kCapWidth;
    int target = offset_;
    if (r.left() - margin < target) target = static_cast<int>(r.left()) - margin;
    else if (r.right() + margin > target + area) target = static_cast<int>(r.right()) + margin - area;
    target = std::clamp(target, 0, maxScrollOffset());
    // An earlier scroll is stopped even when no move is needed, so it cannot carry past the tab
    // just chosen.
    scroll_.stop();
    if (target == offset_) return;
    if (animated) {
        scroll_.setStartValue(offset_);
        scroll_.setEndValue(target);
        scroll_.start();
    } else {
        setScrollOffset(target);
    }
}

// Any previous shadow is deleted first. The new one is a child of the parent, not the strip, so it
// can lie below the strip's rect. A strip without a parent gets no shadow.
void ColumnTabStrip::setShadow(const QColor& color) {
    delete shadow_;
    shadow_ = parentWidget() ? new StripShadow(color, parentWidget()) : nullptr;
    placeShadow();
}

void ColumnTabStrip::placeShadow() {
    if (!shadow_) return;
    // The shadow sits flush under the strip's bottom edge, as wide as the strip.
    shadow_->setGeometry(x(), y() + kHeight, width(), StripShadow::kHeight);
    shadow_->stackUnder(this);
    shadow_->setVisible(isVisible());
}

// The event is always passed on; the shadow is only kept in step.
bool ColumnTabStrip::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
    case QEvent::Show:
    case QEvent::Hide: placeShadow(); break;
    default: break;
    }
    return QWidget::event(e);
}

// The edit button is pinned to the right end. The offset is clamped again for the new width, and
// the chosen tab is brought back into view without animation.
void ColumnTabStrip::resizeEvent(QResizeEvent*) {
    edit_->setGeometry(width() - kEditWidth, 0, kEditWidth, height());
    setScrollOffset(offset_);
    if (selected_ >= 0) scrollIntoView(selected_, false);
}

// The background is drawn first, then the marker and names clipped to the tab area, then the faded
// caps on top, unclipped.
void ColumnTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (const QPixmap bg = Pictures::scaled(kBackground, size()); !bg.isNull())
        p.drawPixmap(0, 0, bg);
    else
        p.fillRect(rect(), Qt::white);

    const QRect area = tabArea();
    p.save();
    // The clip keeps tabs scrolled under the edit button's part from being painted there.
    p.setClipRect(area);
    if (selected_ >= 0) {
        // markerRect_ holds content coordinates, so it is shifted by the scroll offset like the
        // tabs.
        const QRectF marker = markerRect_.translated(-offset_, 0);
        if (const QPixmap pix = Pictures::pixmap(kMarker); !pix.isNull()) {
            p.drawPixmap(marker, pix, pix.rect());
        } else {
            // Fallback marker: a pale pill inset from the tab, with a 24 × 3 accent bar at y 40
            // under its centre.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 233, 235));
            p.drawRoundedRect(marker.adjusted(3, 8, -3, -9), 14, 14);
            p.setBrush(kChosenText);
            p.drawRect(QRectF(marker.center().x() - 12, 40, 24, 3));
        }
    }
    for (int i = 0; i < names_.size(); ++i) {
        const QRect r = tabRect(i);
        if (!r.intersects(area)) continue;
        p.setPen(i == selected_ ? kChosenText : Style::darkGrey());
        // Leaving out the bottom row lifts the centred name by half a point.
        p.drawText(r.adjusted(0, 0, 0, -1), Qt::AlignCenter, names_[i]);
    }
    p.restore();

    if (moreOnLeft()) {
        if (const QPixmap cap = Pictures::pixmap(kLeftCap); !cap.isNull())
            p.drawPixmap(QRect(area.left(), 0, kCapWidth, height()), cap);
    }
    // The right cap ends at the tab area's right edge, against the edit button, not at the strip's
    // edge.
    if (moreOnRight()) {
        if (const QPixmap cap = Pictures::pixmap(kRightCap); !cap.isNull())
            p.drawPixmap(QRect(area.right() + 1 - kCapWidth, 0, kCapWidth, height()), cap);
    }
}

// The press position and offset are recorded, and any scroll animation is stopped, so a drag
// starts from where the content stands.
void ColumnTabStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressed_ = true;
    dragging_ = false;
    pressPos_ = e->position().toPoint();
    pressOffset_ = offset_;
    scroll_.stop();
}

void ColumnTabStrip::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    // The offset is the press offset minus the movement, so the content follows the finger. A drag
    // 30 points to the left scrolls 30 further on.
    const int dx = e->position().toPoint().x() - pressPos_.x();
    // Once past the drag distance, the press stays a drag until release.
    if (!dragging_ && std::abs(dx) >= QApplication::startDragDistance()) dragging_ = true;
    if (dragging_) setScrollOffset(pressOffset_ - dx);
}

void ColumnTabStrip::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(e);
    pressed_ = false;
    // A release that ends a drag chooses nothing.
    if (dragging_) {
        dragging_ = false;
        return;
    }
    // A tap counts only where it began and ended on the same tab.
    const int index = tabAt(e->position().toPoint());
    // A press on one tab released over another, or outside the tabs, does nothing.
    if (index < 0 || index != tabAt(pressPos_)) return;
    selectTab(index, true);
    emit tabSelected(index);
}

void ColumnTabStrip::wheelEvent(QWheelEvent* e) {
    // Pixel deltas, as from touchpads, are used as they are. Otherwise one standard 120-unit wheel
    // step becomes 30 points. A horizontal delta wins, and a plain vertical wheel also scrolls
    // sideways.
    const QPoint delta = e->pixelDelta().isNull() ? e->angleDelta() / 4 : e->pixelDelta();
    const int d = delta.x() != 0 ? delta.x() : delta.y();
    const int before = offset_;
    scroll_.stop();
    setScrollOffset(offset_ - d);
    // At an end the offset does not move, so the event is ignored and Qt passes it on to the
    // parent.
    if (offset_ == before) e->ignore();
}

}  // namespace qlgui
