#pragma once
// A queued lesson as a 90-point row of the download manager (with its course's header above it
// when it is the course's first row; a lesson the app queued by itself is marked "自动"): the row picture, the title in bold
// up to two lines, the progress bar with the percentage, the sizes (or, in red, why the row failed
// or waits) and the status under it, the state button (pause, start or retry, or play) at the
// right, and a dotted line near the bottom. Everything
// moves right while the list edits.
//
// A tap on the state button, or anywhere else on the row, comes out as a signal; a tap on the
// button is never also a tap on the row.

#include <QStyledItemDelegate>

namespace ql {
class DownloadRow;
}

namespace qlgui {

class DownloadRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 90;
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a touch counts as one on the state button: a finger-sized area around it, in the
    // coordinates of the row's view.
    static QRect buttonArea(const QStyleOptionViewItem& option);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void stateButtonTapped(int row);
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int pressedButtonRow_ = -1;
};

}  // namespace qlgui
