#pragma once
// A course of the cart or the favourites: its title in bold up to two lines, the teacher line in
// grey under it and "价格：￥…" at the right, over the row's background pictures.

#include "api/Records.h"

#include <QStringList>
#include <QStyledItemDelegate>

namespace qlgui {

class StoredCourseRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `backgrounds` are drawn over the whole row, one over the other.
    StoredCourseRow(int height, QStringList backgrounds, QObject* parent = nullptr);

    static QString priceText(const ql::CourseDetails& course);  // "价格：￥%@"
    // The teacher line: the stored teacher page as plain text on one line.
    static QString teacherLine(const ql::CourseDetails& course);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
    QStringList backgrounds_;
};

}  // namespace qlgui
