#pragma once
// The rows of the download manager: the shared queue's rows as they were at the last reload,
// held so that a row the queue drops meanwhile is still there to draw. The title is the display
// text; the delegate reads the rest from the row itself.

#include "download/DownloadQueue.h"

#include <QAbstractListModel>

#include <memory>

namespace qlgui {

class DownloadListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(ql::DownloadQueue::Rows rows);
    const ql::DownloadQueue::Rows& rows() const { return rows_; }
    // The row at `index`, or null.
    std::shared_ptr<ql::DownloadRow> rowAt(int index) const;
    int indexOf(const ql::DownloadRow* row) const;
    // The row's look changed: its line is drawn again.
    void rowChanged(const ql::DownloadRow* row);
    void removeRow(const ql::DownloadRow* row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ql::DownloadQueue::Rows rows_;
};

}  // namespace qlgui
