/*
 * Paints one course of a package list as a fixed 80-point row. It reads the course record straight
 * from the index through VectorListModel rather than by roles, draws the title and a grey line of
 * labels, and ends with a chevron and a dotted separator.
 */
#include "courses/PackageCourseRow.h"

#include "api/Records.h"
#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"
#include "kit/VectorListModel.h"

#include <QPainter>

namespace qlgui {

QSize PackageCourseRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kHeight};
}

void PackageCourseRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ql::MyCourse& course = VectorListModel<ql::MyCourse>::of(index);
    const QRect row = option.rect;
    p->save();
    p->fillRect(row, Qt::white);
    p->drawPixmap(row, Pictures::pixmap("list_bg.png"));

    p->setPen(Qt::black);
    p->setFont(Style::font(16, true));
    // The title takes the row width less 40, which keeps it clear of the chevron drawn at the
    // right.
    const QRect title(row.left() + 10, row.top() + 6, row.width() - 40, 40);
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                RowPainting::twoLineTitle(QString::fromStdString(ql::textOf(course.classTitle)), title.width(), p->font()));

    p->setPen(Style::grey());
    p->setFont(Style::font(14));
    // Every grey label sits on the same 20-high band 55 below the row top and differs only in x
    // and width.
    const auto line = [&](int x, int w, const QString& s) {
        p->drawText(QRect(row.left() + x, row.top() + 55, w, 20), Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    line(10, 55, QStringLiteral("主讲:"));
    line(50, 115, QString::fromStdString(ql::textOf(course.classTeacher)));
    // The lesson count is wrapped in the label text, so a value of 12 reads "课时:12节".
    line(160, 62, QStringLiteral("课时:%1节").arg(QString::fromStdString(ql::textOf(course.classTimelength))));

    RowPainting::drawChevron(p, row);
    RowPainting::drawDottedLine(p, row.left() + 10, row.bottom() + 1, row.width() - 22);
    p->restore();
}

}  // namespace qlgui
