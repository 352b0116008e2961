#pragma once
// The news row shared by the news home and the column lists: list_bg.png over a white row, the
// title in bold 16-point black (at most two lines) at (10, 6), the time text in 14-point grey at
// (10, 45), a dotted line near the bottom edge and the disclosure indicator.
//
// Any model can feed it: the title is the DisplayRole text, the time the TimeRole text.
// NewsListModel is the model of NewsItem records.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

#include "api/Records.h"

namespace qlgui {

struct NewsRowOptions {
    int height = 70;
    int titleWidth = 280;
    int timeWidth = 150;
    // The dotted line: from lineX, the row's width minus lineInset wide, its bottom edge at
    // lineBottom (the picture's top is lineBottom minus its height).
    int lineX = 0;
    int lineInset = 0;
    int lineBottom = 70;
    bool disclosure = true;
};

class NewsRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { TimeRole = Qt::UserRole + 1 };

    explicit NewsRow(NewsRowOptions options = {}, QObject* parent = nullptr);

    const NewsRowOptions& options() const { return options_; }
    void setOptions(const NewsRowOptions& options) { options_ = options; }

    // The title as drawn: a title that fits on one line gets a line break and a space appended,
    // so that, centred in its two-line box, it stays on the top line.
    static QString titleText(const QString& title, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    NewsRowOptions options_;
};

// News records as rows: title = classTitle, time = timestamp().
class NewsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<ql::NewsItem> records);
    // Adds rows at the end, keeping the view where it is.
    void append(const std::vector<ql::NewsItem>& records);
    const std::vector<ql::NewsItem>& records() const { return records_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ql::NewsItem> records_;
};

}  // namespace qlgui
