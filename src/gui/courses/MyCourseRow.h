#pragma once
// A bought course in the my-courses list, 73 points high: the course picture in a white frame
// with a soft shadow, the title in bold up to two lines, the number of lessons and the study
// progress.

#include "api/Records.h"

#include <QStyledItemDelegate>

namespace qlgui {

class MyCourseRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 73;
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString lessonCountText(const ql::MyCourse& course);  // "课长：%@ 课时"
    static QString progressText(const ql::MyCourse& course);     // "学习进度:%@"

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qlgui
