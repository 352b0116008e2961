/*
 * Draws a corner button as a darkened rounded square with a named picture in it. It takes no
 * keyboard focus, and it darkens further while pressed.
 */
#include "kit/FloatingButton.h"

#include "kit/Pictures.h"

#include <QPainter>

namespace qlgui {

FloatingButton::FloatingButton(const QString& picture, QPoint at, QWidget* parent)
    : QAbstractButton(parent), picture_(picture) {
    setGeometry(at.x(), at.y(), kSize, kSize);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    show();
    raise();
}

void FloatingButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDown() ? 178 : 128));
    p.drawRoundedRect(rect(), 10, 10);
    // The 44-point picture is set 6 points from the left and 5 from the top of the 55-point
    // square.
    p.drawPixmap(QRect(6, 5, 44, 44), Pictures::pixmap(picture_));
}

}  // namespace qlgui
