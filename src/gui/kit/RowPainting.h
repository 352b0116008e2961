#pragma once
// Pieces that the rows of the app's lists draw alike: the title that stands at the top of its
// two-line box, the dotted line along a row's bottom, and the disclosure chevron of a row that
// opens another screen.

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace qlgui::RowPainting {

// The title as shown in a two-line box `width` wide: one that fits on one line gets a second,
// blank one, so that it stands at the top of its box like a long title does.
QString twoLineTitle(const QString& title, int width, const QFont& font);

// The dotted line "dottedline_320.png", `width` wide from `left`, its bottom on `bottom`.
void drawDottedLine(QPainter* painter, int left, int bottom, int width);

// A course picture in its white frame (3.5 points) over a faint shadow one point lower: the
// picture at `url` once the image loader holds it, "default_class_img.png" until then.
void drawFramedPicture(QPainter* painter, const QRectF& frame, const QString& url);

// The grey chevron at the right end of `row`, vertically centred.
void drawChevron(QPainter* painter, const QRect& row);

}  // namespace qlgui::RowPainting
