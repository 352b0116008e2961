#include "download/DownloadListModel.h"

#include <algorithm>

namespace qlgui {

DownloadListModel::DownloadListModel(QObject* parent) : QAbstractListModel(parent) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &DownloadListModel::refreshNow);
}

void DownloadListModel::setRows(ql::LessonDownloads::Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

std::shared_ptr<ql::DownloadRow> DownloadListModel::rowAt(int index) const {
    if (index < 0 || index >= rowCount()) return nullptr;
    return rows_[static_cast<size_t>(index)];
}

int DownloadListModel::indexOf(const ql::DownloadRow* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == row) return static_cast<int>(i);
    return -1;
}

void DownloadListModel::rowChanged(const ql::DownloadRow* row) {
    if (std::find(changed_.begin(), changed_.end(), row) == changed_.end()) changed_.push_back(row);
    if (!refresh_.isActive()) refresh_.start();
}

void DownloadListModel::refreshNow() {
    refresh_.stop();
    const auto changed = std::move(changed_);
    changed_.clear();
    for (const ql::DownloadRow* row : changed) {
        const int i = indexOf(row);
        if (i < 0) continue;  // gone since
        const QModelIndex at = index(i);
        emit dataChanged(at, at);
    }
}

void DownloadListModel::removeRow(const ql::DownloadRow* row) {
    const int i = indexOf(row);
    if (i < 0) return;
    beginRemoveRows({}, i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
}

int DownloadListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DownloadListModel::data(const QModelIndex& index, int role) const {
    auto row = rowAt(index.row());
    if (!row || !index.isValid() || role != Qt::DisplayRole) return {};
    return QString::fromStdString(row->record().title);
}

}  // namespace qlgui
