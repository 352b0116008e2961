#include "download/DownloadListModel.h"

#include <algorithm>

namespace qlgui {

DownloadListModel::DownloadListModel(QObject* parent) : QAbstractListModel(parent) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &DownloadListModel::refreshNow);
}

void DownloadListModel::reset() {
    beginResetModel();
    count_ = ql::LessonDownloads::shared().count();
    shown_.clear();
    changed_.clear();
    endResetModel();
}

bool DownloadListModel::isStale() const { return count_ != ql::LessonDownloads::shared().count(); }

std::shared_ptr<ql::DownloadRow> DownloadListModel::rowAt(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    auto row = ql::LessonDownloads::shared().rowAt(index);
    if (row && std::find(shown_.begin(), shown_.end(), row) == shown_.end()) {
        shown_.push_back(row);
        if (rowShown) rowShown(row);
    }
    return row;
}

int DownloadListModel::indexOf(const ql::DownloadRow* row) const {
    const int i = ql::LessonDownloads::shared().indexOf(row);
    return i < count_ ? i : -1;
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

void DownloadListModel::removeRow(int index) {
    if (index < 0 || index >= count_) return;
    beginRemoveRows({}, index, index);
    --count_;
    endRemoveRows();
    // The owner no longer has it: what was at `index` is gone from the handed-out rows too.
    std::erase_if(shown_, [](const auto& row) { return ql::LessonDownloads::shared().indexOf(row.get()) < 0; });
}

int DownloadListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant DownloadListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    auto row = rowAt(index.row());
    return row ? QString::fromStdString(row->record().title) : QVariant();
}

}  // namespace qlgui
