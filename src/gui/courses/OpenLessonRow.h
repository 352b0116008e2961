#pragma once
// The open lessons of a list as 80-point rows: the row picture, the title in bold up to two
// lines, the teacher and the length in grey, the play icon, and a dotted line along the bottom.

#include "api/Records.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace qlgui {

class OpenLessonModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TeacherRole = Qt::UserRole + 1, LengthRole };
    using QAbstractListModel::QAbstractListModel;

    const std::vector<ql::Lesson>& lessons() const { return lessons_; }
    void append(const std::vector<ql::Lesson>& more);
    void clear();
    // Keeps the first `rows` rows.
    void truncate(int rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ql::Lesson> lessons_;
};

class OpenLessonRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qlgui
