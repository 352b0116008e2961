/*
 * Paints each catalogue row from its entry, read straight from the model through
 * VectorListModel::of. The row that the panel's callback names is shaded as chosen.
 */
#include "mall/CatalogueRow.h"

#include "database/CatalogueEntry.h"
#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"
#include "kit/VectorListModel.h"

#include <QPainter>

namespace qlgui {

CatalogueRow::CatalogueRow(std::function<int()> chosen, QString picture, QObject* parent)
    : QStyledItemDelegate(parent), chosen_(std::move(chosen)), picture_(std::move(picture)) {}

QSize CatalogueRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row is kHeight high, at whatever width the view gives.
    return {option.rect.width(), kHeight};
}

void CatalogueRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& entry = VectorListModel<ql::CatalogueEntry>::of(index);
    const QRect row = option.rect;
    // save and restore keep this row's pen and font from reaching the next row drawn.
    p->save();
    if (!picture_.isEmpty()) p->drawPixmap(row, Pictures::pixmap(picture_));
    // Without a callback no row is shaded.
    if (chosen_ && chosen_() == index.row()) p->fillRect(row, Style::chosenRowShade());
    RowPainting::drawDottedLine(p, row.left(), row.top() + 1, row.width());
    p->setPen(Qt::black);
    p->setFont(Style::font(17));
    // Text starts 15 in and keeps 30 clear at the right; in a 320-wide row the name gets 275.
    const QRect text(row.left() + 15, row.top(), row.width() - 15 - 30, row.height());
    // A name wider than that room is cut with an ellipsis instead of wrapping.
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(QString::fromStdString(entry.fullName), Qt::ElideRight, text.width()));
    RowPainting::drawChevron(p, row);
    p->restore();
}

}  // namespace qlgui
