#pragma once
// A list model over a vector of plain records, for lists whose rows a delegate draws from the
// record itself (VectorListModel<T>::of(index) in paint). Rows come in pages (append) or as a
// whole new list (replace). A screen reader names each row by its record's title.

#include <QAbstractListModel>
#include <QString>

#include <string>
#include <vector>

#include "api/Records.h"

namespace qlgui {

// The title of a record as a screen reader says it: the first title field the record has.
template <typename T>
QString accessibleTitleOf(const T& item) {
    if constexpr (requires { item.lesson; }) return accessibleTitleOf(item.lesson);
    else if constexpr (requires { ql::textOf(item.lessionstitle); }) return QString::fromStdString(ql::textOf(item.lessionstitle));
    else if constexpr (requires { ql::textOf(item.classTitle); }) return QString::fromStdString(ql::textOf(item.classTitle));
    else if constexpr (requires { ql::textOf(item.Title); }) return QString::fromStdString(ql::textOf(item.Title));
    else if constexpr (requires { std::string(item.fullName); }) return QString::fromStdString(item.fullName);
    else return {};
}

template <typename T>
class VectorListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<T>& items() const { return items_; }
    const T& at(int row) const { return items_[static_cast<size_t>(row)]; }
    // The record of the row that `index` names, in a delegate of a list with this model.
    static const T& of(const QModelIndex& index) { return static_cast<const VectorListModel*>(index.model())->at(index.row()); }

    void append(const std::vector<T>& more) {
        if (more.empty()) return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        items_.insert(items_.end(), more.begin(), more.end());
        endInsertRows();
    }
    void replace(std::vector<T> items) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }
    // Keeps the first `rows` rows.
    void truncate(int rows) {
        if (rows < 0 || rows >= rowCount()) return;
        beginRemoveRows({}, rows, rowCount() - 1);
        items_.resize(static_cast<size_t>(rows));
        endRemoveRows();
    }
    // Changes one row in place; the list redraws it.
    void set(int row, T item) {
        if (row < 0 || row >= rowCount()) return;
        items_[static_cast<size_t>(row)] = std::move(item);
        emit dataChanged(index(row), index(row));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::AccessibleTextRole || !index.isValid() || index.row() >= rowCount()) return {};
        return accessibleTitleOf(at(index.row()));
    }

private:
    std::vector<T> items_;
};

}  // namespace qlgui
