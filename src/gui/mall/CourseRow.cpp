/*
 * Paints one course summary row, taking the item straight from the vector model. Its static text
 * helpers are also used elsewhere: pictureUrl for prefetching and numberText as the id that opens
 * the details.
 */
#include "mall/CourseRow.h"

#include "kit/RowPainting.h"
#include "kit/Style.h"
#include "kit/VectorListModel.h"

#include <QPainter>

namespace qlgui {

QString CourseRow::numberText(const ql::CourseSummary& course) { return QString::fromStdString(ql::textOf(course.NetclassId)); }

QString CourseRow::lessonsText(const ql::CourseSummary& course) {
    // A TimeLength of 24 gives "24 课时".
    return QStringLiteral("%1 课时").arg(ql::integerOf(course.TimeLength));
}

QString CourseRow::priceText(const ql::CourseSummary& course) {
    return QStringLiteral("￥%1").arg(QString::fromStdString(ql::textOf(course.ActualPrice)));
}

// The picture address is read from the TypeName field.
QString CourseRow::pictureUrl(const ql::CourseSummary& course) { return QString::fromStdString(ql::textOf(course.TypeName)); }

QSize CourseRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row has the same fixed height, which matches the list's uniform item sizes.
    return {option.rect.width(), kHeight};
}

void CourseRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ql::CourseSummary& course = VectorListModel<ql::CourseSummary>::of(index);
    const QRect row = option.rect;
    p->save();
    RowPainting::drawFramedPicture(p, QRectF(row.left() + 8, row.top() + 8, 76, 57), pictureUrl(course));

    // The texts start 94 points in: an 8-point margin, the 76-point picture and a 10-point gap.
    const int left = row.left() + 94;
    // The box is 42 points high to fit two lines of the title.
    const QRect title(left, row.top() + 5, row.right() - left - 8, 42);
    p->setPen(Qt::black);
    p->setFont(Style::font(15, true));
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                RowPainting::twoLineTitle(QString::fromStdString(ql::textOf(course.Title)), title.width(), p->font()));

    // On the line under the title, the number sits at the left, the lessons 52 points further on,
    // and the price at the right end.
    const QRect line(left, row.top() + 49, title.width(), 18);
    p->setFont(Style::font(12));
    p->setPen(Style::grey());
    p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, numberText(course));
    p->drawText(line.adjusted(52, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, lessonsText(course));
    p->setFont(Style::font(14, true));
    p->setPen(Style::orange());
    p->drawText(line, Qt::AlignRight | Qt::AlignVCenter, priceText(course));
    // The separator runs under the row, inset 8 points on each side.
    RowPainting::drawDottedLine(p, row.left() + 8, row.bottom() + 1, row.width() - 16);
    p->restore();
}

}  // namespace qlgui
