#pragma once
// The rows of the download manager, read from the downloads' owner as lines come into view: a
// list of many thousand lessons opens without making its rows. Rows are grouped by course, each
// course where its first lesson was queued, with a header over its first row ("已完成 k/N"). The row count is the owner's at the
// last reset; a row the manager deletes leaves through removeRow. The title is the display text;
// the delegate reads the rest from the row itself.
//
// Progress comes many times a second while lessons download: changed rows are drawn again together,
// at most every kRefreshMs, which is as often as the eye can tell.

#include "download/LessonDownloads.h"

#include <QAbstractListModel>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace qlgui {

class DownloadListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 100;

    explicit DownloadListModel(QObject* parent = nullptr);

    // Takes the owner's list as it is now.
    void reset();
    // Whether the owner's list has rows come or gone since the last reset.
    bool isStale() const;
    // The row at `index` (made now if it was not), or null.
    std::shared_ptr<ql::DownloadRow> rowAt(int index) const;
    int indexOf(const ql::DownloadRow* row) const;
    // Called once for each row the model hands out, so that its viewer can follow it.
    std::function<void(const std::shared_ptr<ql::DownloadRow>&)> rowShown;
    // The rows handed out since the last reset.
    const std::vector<std::shared_ptr<ql::DownloadRow>>& shownRows() const { return shown_; }
    // The row's look changed: its line is drawn again at the next refresh.
    void rowChanged(const ql::DownloadRow* row);
    // Draws the changed rows now (after a tap, which wants its answer at once).
    void refreshNow();
    // The owner has dropped the row at `index`.
    void removeRow(int index);

    // The header over the row at `index` when it is the first of its course: the course's name
    // and "已完成 k/N".
    struct Header {
        QString name;
        QString progress;
    };
    const Header* headerAbove(int index) const;
    // Reads the courses' counts again (a row finished or came back).
    void regroup();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int count_ = 0;
    std::vector<int> order_;       // the owner's index of each row
    std::vector<int> positions_;   // the row of each owner's index
    std::vector<int> headerOf_;    // per row: its header's index in headers_, or -1
    std::vector<Header> headers_;
    mutable std::vector<std::shared_ptr<ql::DownloadRow>> shown_;
    std::vector<const ql::DownloadRow*> changed_;
    QTimer refresh_;
};

}  // namespace qlgui
