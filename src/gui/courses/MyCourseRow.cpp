/*
 * Paints each bought-course row by hand from the MyCourse record that VectorListModel keeps behind
 * the index, and gives every row the same height. The two static helpers build the lesson-count
 * and progress strings that paint draws.
 */
#include "courses/MyCourseRow.h"

#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"
#include "kit/VectorListModel.h"

#include <QPainter>

namespace qlgui {

namespace {

QString text(const ql::Text& field) { return QString::fromStdString(ql::textOf(field)); }

}  // namespace

QString MyCourseRow::lessonCountText(const ql::MyCourse& course) {
    return QStringLiteral("课长：%1 课时").arg(text(course.classTimelength));
}

QString MyCourseRow::progressText(const ql::MyCourse& course) {
    return QStringLiteral("学习进度:%1").arg(text(course.classLearning));
}

// The width follows the view and the height is always kHeight, which fits the list's uniform item
// sizes.
QSize MyCourseRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kHeight};
}

void MyCourseRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ql::MyCourse& course = VectorListModel<ql::MyCourse>::of(index);
    const QRect row = option.rect;
    // save and restore stop the pen, font and antialiasing set here from carrying into the next
    // row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->drawPixmap(row, Pictures::pixmap("list_bg.png"));

    // The 76×57 picture sits 8 points in, so its right edge is at 84; the text starts at 94,
    // leaving a 10-point gap.
    RowPainting::drawFramedPicture(p, QRectF(row.left() + 8, row.top() + 8, 76, 57), text(course.classImageUrl));

    const int textLeft = row.left() + 94;
    // The title runs from 94 to 8 points short of the right edge and is 40 high; twoLineTitle
    // prepares its text for this width and font.
    const QRect title(textLeft, row.top() + 6, row.right() - textLeft - 8, 40);
    p->setPen(Qt::black);
    p->setFont(Style::font(15, true));
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                RowPainting::twoLineTitle(text(course.classTitle), title.width(), p->font()));

    p->setFont(Style::font(12));
    p->setPen(Style::grey());
    p->drawText(QRect(textLeft, row.top() + 48, 100, 18), Qt::AlignLeft | Qt::AlignVCenter, lessonCountText(course));
    p->setPen(Style::orange());
    // The progress text starts 104 points right of the count, 4 points past the count's 100-wide
    // box.
    p->drawText(QRect(textLeft + 104, row.top() + 48, 110, 18), Qt::AlignLeft | Qt::AlignVCenter, progressText(course));
    p->restore();
}

}  // namespace qlgui
