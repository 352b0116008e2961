/*
 * Paints a group header: a light fill with a hairline along its bottom, the count at the right in
 * full, and the bold name at the left cut with an ellipsis to the width the count leaves. The
 * painter's state is saved and restored around it.
 */
#include "kit/GroupHeader.h"

#include "kit/Style.h"

#include <QFontMetrics>
#include <QPainter>

namespace qlgui::GroupHeader {

void paint(QPainter* p, const QRect& rect, const QString& name, const QString& count) {
    p->save();
    p->fillRect(rect, QColor(242, 240, 236));
    p->setPen(Style::cardBorder());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QRect inner = rect.adjusted(10, 0, -10, 0);
    p->setFont(Style::font(13));
    const int countWidth = QFontMetrics(p->font()).horizontalAdvance(count);
    p->setPen(Style::grey());
    p->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, count);
    p->setFont(Style::font(14, true));
    p->setPen(Style::darkGrey());
    // The name's box stops 10 px short of the measured count: a 200-wide inner rect with a 40-wide
    // count leaves 150 for the name.
    const QRect nameRect = inner.adjusted(0, 0, -(countWidth + 10), 0);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(name, Qt::ElideRight, nameRect.width()));
    p->restore();
}

}  // namespace qlgui::GroupHeader
