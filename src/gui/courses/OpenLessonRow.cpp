/*
 * Keeps open lessons in a flat list model and paints each one as a fixed-height row. The model
 * grows by appended pages, is emptied by clear and is cut back by truncate. Each change is wrapped
 * in the matching begin/end notification, so an attached view updates only the rows that changed.
 * The row delegate reads the title, teacher and length back through data() by role and draws them
 * at fixed offsets over the row picture.
 */
#include "courses/OpenLessonRow.h"

#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"

#include <QPainter>

namespace qlgui {

void OpenLessonModel::append(const std::vector<ql::Lesson>& more) {
    // An empty page returns early because it would give beginInsertRows a last row below its
    // first.
    if (more.empty()) return;
    const int first = static_cast<int>(lessons_.size());
    // New rows follow the existing ones, so with 20 rows and 10 more the inserted range is 20..29.
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    lessons_.insert(lessons_.end(), more.begin(), more.end());
    endInsertRows();
}

void OpenLessonModel::clear() {
    beginResetModel();
    lessons_.clear();
    endResetModel();
}

void OpenLessonModel::truncate(int rows) {
    // Only a count inside [0, rowCount) removes anything: with 30 rows, truncate(20) drops rows
    // 20..29, while truncate(30) or truncate(-1) changes nothing.
    if (rows < 0 || rows >= rowCount()) return;
    beginRemoveRows({}, rows, rowCount() - 1);
    lessons_.resize(static_cast<size_t>(rows));
    endRemoveRows();
}

int OpenLessonModel::rowCount(const QModelIndex& parent) const {
    // A flat list, so any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(lessons_.size());
}

QVariant OpenLessonModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows and roles other than the three handled give an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ql::Lesson& l = lessons_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(ql::textOf(l.classTitle));
    case TeacherRole: return QString::fromStdString(ql::textOf(l.classTeacherName));
    case LengthRole: return QString::fromStdString(ql::textOf(l.classTimeLength));
    default: return {};
    }
}

QSize OpenLessonRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kHeight};
}

void OpenLessonRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect row = option.rect;
    // The painter is saved and restored so the pen and font set here do not carry over to whatever
    // it paints next.
    p->save();
    p->fillRect(row, Qt::white);
    p->drawPixmap(row, Pictures::pixmap("list_bg.png"));
    p->drawPixmap(QRect(row.left() + 280, row.top() + 28, 29, 29), Pictures::pixmap("play.png"));

    p->setPen(Qt::black);
    p->setFont(Style::font(16, true));
    // The 260-wide title box ends at x 270, left of the play icon at x 280.
    const QRect title(row.left() + 10, row.top() + 6, 260, 40);
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                RowPainting::twoLineTitle(index.data(Qt::DisplayRole).toString(), title.width(), p->font()));

    p->setPen(Style::grey());
    p->setFont(Style::font(14));
    p->drawText(QRect(row.left() + 10, row.top() + 55, 85, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("授课老师:"));
    p->drawText(QRect(row.left() + 70, row.top() + 55, 95, 20), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(OpenLessonModel::TeacherRole).toString());
    p->drawText(QRect(row.left() + 200, row.top() + 55, 85, 20), Qt::AlignCenter,
                index.data(OpenLessonModel::LengthRole).toString());

    // QRect::bottom() is top + height - 1, so bottom() + 1 puts the line just below this row's
    // rectangle.
    RowPainting::drawDottedLine(p, row.left() + 10, row.bottom() + 1, row.width() - 22);
    p->restore();
}

}  // namespace qlgui
