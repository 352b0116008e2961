/*
 * A checkable button drawn as a rounded track, green and borderless when on, white with a grey
 * border when off, with a white knob at its right end when on and at its left end when off;
 * QAbstractButton flips the checked state on click, and painting reads it.
 */
#include "kit/ToggleSwitch.h"

#include "kit/Style.h"

#include <QPainter>

namespace qlgui {

ToggleSwitch::ToggleSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A radius of half the height makes the track's ends full semicircles.
    const qreal radius = track.height() / 2;
    p.setPen(isChecked() ? Qt::NoPen : QPen(Style::lightGrey().darker(110), 1.5));
    p.setBrush(isChecked() ? Style::switchOn() : QColor(Qt::white));
    p.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 2;
    // The knob is inset 1 point inside the track on every side, so its diameter is the track
    // height minus 2.
    const QRectF at(isChecked() ? track.right() - 1 - knob : track.left() + 1, track.top() + 1, knob, knob);
    p.setPen(QPen(Style::lightGrey().darker(120), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(at);
}

}  // namespace qlgui
