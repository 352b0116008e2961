/*
 * Stateless drawing helpers for list rows. The helpers that change pen, brush or render hints save
 * and restore the painter, so the caller's painter state is unchanged afterwards.
 */
#include "kit/RowPainting.h"

#include "kit/ImageLoader.h"
#include "kit/Pictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace qlgui::RowPainting {

namespace {

constexpr int kChevronWidth = 8;
constexpr int kChevronHeight = 13;
constexpr int kChevronRight = 15;
const QColor kChevronColour(199, 199, 204);

}  // namespace

QString twoLineTitle(const QString& title, int width, const QFont& font) {
    const QFontMetrics metrics(font);
    // Laid out in a box of the given width and 1000 points high, so the height counts every
    // wrapped line. Below 25 points it is taken as one line, and the appended newline and space
    // add the blank second line.
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, title);
    return needed.height() < 25 ? title + QStringLiteral("\n ") : title;
}

void drawDottedLine(QPainter* p, int left, int bottom, int width) {
    const QPixmap line = Pictures::pixmap(QStringLiteral("dottedline_320.png"));
    if (line.isNull()) return;
    // The picture's height in points, not pixels, and never below 1. For example, 2 pixels at
    // ratio 2 gives 1.
    const int h = qMax(1, qRound(line.height() / line.devicePixelRatio()));
    p->drawPixmap(QRect(left, bottom - h, width, h), line);
}

void drawFramedPicture(QPainter* p, const QRectF& frame, const QString& url) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, 51));
    p->drawRoundedRect(frame.translated(0, 1), 1, 1);
    p->setBrush(Qt::white);
    p->drawRect(frame);
    QPixmap picture = ImageLoader::cached(url);
    if (picture.isNull()) picture = Pictures::pixmap("default_class_img.png");
    // The whole picture is stretched into the frame inset by 3.5 on every side, which leaves the
    // white border showing.
    p->drawPixmap(frame.adjusted(3.5, 3.5, -3.5, -3.5), picture, picture.rect());
    p->restore();
}

void drawChevron(QPainter* p, const QRect& row) {
    // The chevron's left edge lies 15 plus 8 points in from the row's right end. A row spanning 0
    // to 319 puts it at x = 320 − 15 − 8 = 297.
    const qreal x = row.right() + 1 - kChevronRight - kChevronWidth;
    const qreal y = row.top() + (row.height() - kChevronHeight) / 2.0;
    QPainterPath path;
    path.moveTo(x + 1, y + 1);
    path.lineTo(x + kChevronWidth - 1, y + kChevronHeight / 2.0);
    path.lineTo(x + 1, y + kChevronHeight - 1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(kChevronColour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

}  // namespace qlgui::RowPainting
