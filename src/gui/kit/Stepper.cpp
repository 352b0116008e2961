/*
 * Splits the widget into two square ends, each as wide as the widget is tall, with the value and
 * its unit centred between them. A press on an end calls stepDown() or stepUp(), which go through
 * setValue(), so clamping and the valueChanged() signal are the same for touches and calls.
 * Painting greys an end once the value sits on its bound.
 */
#include "kit/Stepper.h"

#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace qlgui {

// A maximum below the minimum is raised to it and a step below 1 becomes 1: Stepper(5, 3, 0, ...)
// holds the range 5..5 with step 1. The value starts at the minimum without a signal.
Stepper::Stepper(int minimum, int maximum, int step, const QString& unit, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)), step_(std::max(1, step)), unit_(unit),
      value_(minimum) {
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void Stepper::setValue(int value) {
    value = std::clamp(value, minimum_, maximum_);
    // A step at a bound clamps back to the same value, so nothing repaints and no signal is sent.
    if (value == value_) return;
    value_ = value;
    update();
    emit valueChanged(value_);
}

// With the 132 × 30 size hint the down end covers x 0..29 and the up end x 102..131.
QRect Stepper::downRect() const { return {0, 0, height(), height()}; }

QRect Stepper::upRect() const { return {width() - height(), 0, height(), height()}; }

void Stepper::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press between the ends, on the number, does nothing.
    if (downRect().contains(at)) stepDown();
    else if (upRect().contains(at)) stepUp();
}

void Stepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ends: round buttons, grey once their bound is reached.
    auto drawEnd = [&](const QRect& r, bool enabled, bool plus) {
        const QRectF circle = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor colour = enabled ? Style::barTint() : Style::lightGrey();
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        const QPointF c = circle.center();
        const qreal arm = circle.width() / 4;
        p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        if (plus) p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    };
    drawEnd(downRect(), value_ > minimum_, false);
    drawEnd(upRect(), value_ < maximum_, true);
    p.setPen(Qt::black);
    p.setFont(Style::font(14));
    // The text fills the gap between the two ends, so a long value and unit may be cut at the
    // squares.
    p.drawText(QRect(downRect().right(), 0, upRect().left() - downRect().right(), height()), Qt::AlignCenter,
               QString::number(value_) + unit_);
}

}  // namespace qlgui
