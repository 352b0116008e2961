#pragma once
// A course of a mall list, 73 points high: the course picture in its white frame, the title in
// bold at the top of two lines, and under it the course number, the number of lessons and the
// current price.

#include "api/Records.h"

#include <QStyledItemDelegate>

namespace qlgui {

class CourseRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 73;
    using QStyledItemDelegate::QStyledItemDelegate;

    // The texts of a course summary: its number, "%d 课时" and "￥%@".
    static QString numberText(const ql::CourseSummary& course);
    static QString lessonsText(const ql::CourseSummary& course);
    static QString priceText(const ql::CourseSummary& course);
    static QString pictureUrl(const ql::CourseSummary& course);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qlgui
