#pragma once
// The rows of the download manager: the downloads' rows as they were at the last reload,
// held so that a row the owner drops meanwhile is still there to draw. The title is the display
// text; the delegate reads the rest from the row itself.
//
// Progress comes many times a second while lessons download: changed rows are drawn again together,
// at most every kRefreshMs, which is as often as the eye can tell.

#include "download/LessonDownloads.h"

#include <QAbstractListModel>
#include <QTimer>

#include <memory>
#include <vector>

namespace qlgui {

class DownloadListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 100;

    explicit DownloadListModel(QObject* parent = nullptr);

    void setRows(ql::LessonDownloads::Rows rows);
    const ql::LessonDownloads::Rows& rows() const { return rows_; }
    // The row at `index`, or null.
    std::shared_ptr<ql::DownloadRow> rowAt(int index) const;
    int indexOf(const ql::DownloadRow* row) const;
    // The row's look changed: its line is drawn again at the next refresh.
    void rowChanged(const ql::DownloadRow* row);
    // Draws the changed rows now (after a tap, which wants its answer at once).
    void refreshNow();
    void removeRow(const ql::DownloadRow* row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ql::LessonDownloads::Rows rows_;
    std::vector<const ql::DownloadRow*> changed_;
    QTimer refresh_;
};

}  // namespace qlgui
