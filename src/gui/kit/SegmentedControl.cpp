/*
 * Painting and hit testing both go through segmentRect(), so a touch selects the segment drawn at
 * that place. setSelectedIndex() is the only place that changes the selection, repaints and
 * signals.
 */
#include "kit/SegmentedControl.h"

#include "kit/Pictures.h"
#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>

namespace qlgui {

SegmentedControl::SegmentedControl(QList<Segment> segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
    setFont(Style::font(13, true));
    setCursor(Qt::PointingHandCursor);
}

void SegmentedControl::setSelectedIndex(int index) {
    // Out-of-range indices and the current index are ignored, so the signal fires only on a real
    // change.
    if (index < 0 || index >= count() || index == selected_) return;
    selected_ = index;
    update();
    emit selectedChanged(index);
}

QRect SegmentedControl::segmentRect(int index) const {
    if (count() == 0) return {};
    // Each edge is computed from the full width, so rounding never accumulates. For example, 320
    // points in 3 segments gives edges at 0, 106, 213 and 320.
    const int left = width() * index / count(), right = width() * (index + 1) / count();
    return {left, 0, right - left, height()};
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) return setSelectedIndex(i);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plain(0, 0, 0, height());
    plain.setColorAt(0, Qt::white);
    plain.setColorAt(1, Style::lightGrey());
    p.fillRect(rect(), plain);
    const QFontMetrics metrics(font());
    for (int i = 0; i < count(); ++i) {
        const QRect r = segmentRect(i);
        const bool selected = i == selected_;
        if (selected) p.fillRect(r, Style::navBarFallback());
        if (i > 0) {
            p.setPen(Style::lightGrey().darker(115));
            p.drawLine(r.topLeft(), r.bottomLeft());
        }
        // The icon and the text, centred together.
        const QPixmap icon = segments_[i].icon.isEmpty() ? QPixmap() : Pictures::pixmap(segments_[i].icon);
        // A 16-point icon plus a 4-point gap, counted only when the picture loads.
        const int iconWidth = icon.isNull() ? 0 : 16 + 4;
        const int textWidth = metrics.horizontalAdvance(segments_[i].text);
        // The left start of the centred group. A 106-wide segment with an icon and 50 points of
        // text starts at r.left() + 18.
        int x = r.left() + (r.width() - iconWidth - textWidth) / 2;
        if (!icon.isNull()) {
            p.drawPixmap(QRect(x, r.center().y() - 8, 16, 16), icon);
            x += iconWidth;
        }
        p.setPen(selected ? QColor(Qt::white) : Style::darkGrey());
        p.setFont(font());
        p.drawText(QRect(x, r.top(), textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, segments_[i].text);
    }
    p.setPen(Style::lightGrey().darker(115));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

}  // namespace qlgui
