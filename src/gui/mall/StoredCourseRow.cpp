/*
 * Paints a stored course row: its background pictures, a two-line bold title, the teacher's words
 * and the price. The height and backgrounds are given per list. The content moves right by the
 * list's edit indent, while the price stays in place.
 */
#include "mall/StoredCourseRow.h"

#include "kit/ListView.h"
#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"
#include "kit/VectorListModel.h"

#include <QPainter>
#include <QTextDocumentFragment>

namespace qlgui {

namespace {

QString text(const ql::Text& field) { return QString::fromStdString(ql::textOf(field)); }

}  // namespace

// `height` is the height of every row, and `backgrounds` are the pictures drawn under each row, in
// order.
StoredCourseRow::StoredCourseRow(int height, QStringList backgrounds, QObject* parent)
    : QStyledItemDelegate(parent), height_(height), backgrounds_(std::move(backgrounds)) {}

QString StoredCourseRow::priceText(const ql::CourseDetails& course) {
    return QStringLiteral("价格：￥%1").arg(text(course.ActualPrice));
}

QString StoredCourseRow::teacherLine(const ql::CourseDetails& course) {
    // The entry keeps the teacher page as HTML; the row shows its words.
    return QTextDocumentFragment::fromHtml(text(course.teacher)).toPlainText().simplified();
}

QSize StoredCourseRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), height_};
}

void StoredCourseRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ql::CourseDetails& course = VectorListModel<ql::CourseDetails>::of(index);
    const QRect row = option.rect;
    p->save();
    // Each background is drawn over the whole row, later ones on top.
    for (const QString& background : backgrounds_) p->drawPixmap(row, Pictures::pixmap(background));
    // From here on, coordinates are relative to the row's top-left corner plus the edit indent.
    p->translate(row.left() + ListView::editIndent(option), row.top());

    const QRect title(10, 4, 240, 40);
    p->setPen(Qt::black);
    p->setFont(Style::font(15, true));
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                RowPainting::twoLineTitle(text(course.Title), title.width(), p->font()));

    // The teacher and price line sits 26 points above the row's bottom; a row 70 high puts it at
    // 44.
    const int lineTop = height_ - 26;
    p->setFont(Style::font(12, true));
    p->setPen(Style::grey());
    const QRect teacher(10, lineTop, 200, 18);
    p->drawText(teacher, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(teacherLine(course), Qt::ElideRight, teacher.width()));
    p->setFont(Style::font(14));
    // The price keeps its place at the right end while the rest moves over for the edit control.
    p->drawText(QRect(row.width() - ListView::editIndent(option) - 104, lineTop, 100, 18), Qt::AlignCenter,
                priceText(course));
    p->restore();
}

}  // namespace qlgui
