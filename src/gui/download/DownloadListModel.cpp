/*
 * Presents the shared LessonDownloads owner's lessons as a flat list grouped by course. regroup
 * builds order_ (row to owner index), positions_ (owner index to row) and the per-row header slots
 * from the owner's courses. Rows are fetched lazily through rowAt, which records each newly
 * handed-out row in shown_ and reports it through rowShown. Change notices from rows gather in
 * changed_ and are flushed as dataChanged by a single-shot timer. count_ is frozen at reset and
 * lowered by removeRow, and isStale compares it with the owner's live count.
 */
#include "download/DownloadListModel.h"

#include <algorithm>

namespace qlgui {

DownloadListModel::DownloadListModel(QObject* parent) : QAbstractListModel(parent) {
    // Single-shot: rowChanged starts the timer only when it is idle, so the first change in a
    // burst fixes when the whole burst is drawn, at most kRefreshMs later.
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &DownloadListModel::refreshNow);
}

// shown_ is dropped here without releasing its rows, so callers release what they followed
// beforehand, as the screen's reload does.
void DownloadListModel::reset() {
    beginResetModel();
    count_ = ql::LessonDownloads::shared().count();
    regroup();
    shown_.clear();
    changed_.clear();
    endResetModel();
}

// Example: course A with owner indexes {3,0} and course B with {1,2} give order_ = 3,0,1,2,
// headerOf_ = 0,-1,1,-1 and positions_ = 1,2,3,0.
void DownloadListModel::regroup() {
    const auto courses = ql::LessonDownloads::shared().courses();
    order_.clear();
    headerOf_.clear();
    headers_.clear();
    for (const auto& course : courses) {
        // A course without a title is named from its class id.
        const QString name = course.title.empty() ? QStringLiteral("课程 %1").arg(QString::fromStdString(course.classId))
                                                  : QString::fromStdString(course.title);
        headers_.push_back({name, QStringLiteral("已完成 %1/%2").arg(course.finished).arg(course.indexes.size())});
        for (size_t i = 0; i < course.indexes.size(); ++i) {
            order_.push_back(course.indexes[i]);
            headerOf_.push_back(i == 0 ? static_cast<int>(headers_.size()) - 1 : -1);
        }
    }
    // positions_ has one slot per row. An owner index that is negative or not below that size is
    // left unmapped rather than written out of range, and an unmapped index reads -1.
    positions_.assign(order_.size(), -1);
    for (size_t row = 0; row < order_.size(); ++row)
        if (order_[row] >= 0 && order_[row] < static_cast<int>(positions_.size())) positions_[order_[row]] = static_cast<int>(row);
}

const DownloadListModel::Header* DownloadListModel::headerAbove(int index) const {
    if (index < 0 || index >= static_cast<int>(headerOf_.size()) || headerOf_[index] < 0) return nullptr;
    return &headers_[headerOf_[index]];
}

bool DownloadListModel::isStale() const { return count_ != ql::LessonDownloads::shared().count(); }

std::shared_ptr<ql::DownloadRow> DownloadListModel::rowAt(int index) const {
    // The index is checked against both count_ and order_, because regroup may see a different
    // number of rows than count_ once the owner has changed.
    if (index < 0 || index >= count_ || index >= static_cast<int>(order_.size())) return nullptr;
    auto row = ql::LessonDownloads::shared().rowAt(order_[index]);
    // This is a linear search over shown_. A row is reported to rowShown once, until a reset or
    // removeRow drops it from shown_.
    if (row && std::find(shown_.begin(), shown_.end(), row) == shown_.end()) {
        shown_.push_back(row);
        if (rowShown) rowShown(row);
    }
    return row;
}

int DownloadListModel::indexOf(const ql::DownloadRow* row) const {
    const int i = ql::LessonDownloads::shared().indexOf(row);
    // Maps the owner's index back through positions_. Gives -1 when the owner no longer has the
    // row or the row has no line here.
    return i >= 0 && i < static_cast<int>(positions_.size()) ? positions_[i] : -1;
}

void DownloadListModel::rowChanged(const ql::DownloadRow* row) {
    // Duplicates are skipped, so a row that changes many times within one interval is redrawn
    // once.
    if (std::find(changed_.begin(), changed_.end(), row) == changed_.end()) changed_.push_back(row);
    if (!refresh_.isActive()) refresh_.start();
}

void DownloadListModel::refreshNow() {
    refresh_.stop();
    // The pending list is taken before emitting, so any rowChanged calls made while views handle
    // dataChanged land in a fresh list for the next refresh. The moved-from vector is in an
    // unspecified state, hence the clear.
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
    // Must be called after the owner has dropped the row, because regroup reads the owner's
    // courses inside the remove bracket.
    beginRemoveRows({}, index, index);
    --count_;
    regroup();
    endRemoveRows();
    // The owner no longer has it: what was at `index` is gone from the handed-out rows too.
    std::erase_if(shown_, [](const auto& row) { return ql::LessonDownloads::shared().indexOf(row.get()) < 0; });
}

// A flat list: any valid parent has no children.
int DownloadListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant DownloadListModel::data(const QModelIndex& index, int role) const {
    // Because data goes through rowAt, drawing a line is what makes its row and reports it to
    // rowShown.
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    auto row = rowAt(index.row());
    return row ? QString::fromStdString(row->record().title) : QVariant();
}

}  // namespace qlgui
