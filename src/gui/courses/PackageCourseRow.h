#pragma once
// A course inside a package, 80 points high: the title in bold up to two lines, and under it the
// teacher and the number of lessons in grey, with a dotted line along the bottom.

#include <QStyledItemDelegate>

namespace qlgui {

class PackageCourseRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qlgui
