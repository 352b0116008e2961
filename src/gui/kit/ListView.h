#pragma once
// The list of the kit, which every scrolling list of the app is: rows laid out for the full
// width with no frame and no scroll bars, scrolled by dragging as on a phone (DragScrolling),
// a tap emitting clicked() and nothing ever selected. A paged list shows its loading footer
// under the rows while the next page loads; a list whose load failed with nothing to show
// offers a reload.
//
// A list may give its rows one action (delete, add to downloads, …): a swipe to the left slides
// the row along with the finger and reveals the action's button at its right end, and in edit
// mode every row shows a round control at its left that reveals it too. A tap on the button
// acts; any other touch, or scrolling, slides the row back over it.

#include <QListView>
#include <QPushButton>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

namespace qlgui {

class ListFooter;
class ReloadButton;

class ListView : public QListView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    // What the rows are drawn on; the pull-to-refresh header and the footer show it too, so
    // nothing behind the list shows through them.
    void setBackground(const QBrush& brush);

    // Made on first use. While loading, the footer sits under the last row, which the list
    // scrolls above it.
    ListFooter* footer();
    void setFooterLoading(bool loading);

    // Calls `reached` whenever the last row comes into view while the list is shown (a scroll,
    // rows added): a paged list asks for its next page there.
    void setLastRowHandler(std::function<void()> reached);
    // Checks now (and once more after pending layout) whether the last row is in view.
    void checkLastRow();

    // Lays the reload button over the list, unless it is there already; a touch on it takes it
    // away and calls `retry`.
    void offerReload(std::function<void()> retry);
    // Takes the reload button away, if it is there.
    void dismissReload();
    ReloadButton* reloadButton() const;

    // The rows' action: its button reads `text` and calls `action` with the row.
    void setRowAction(const QString& text, std::function<void(int row)> action);
    void setEditing(bool editing);
    bool isEditing() const { return editing_; }
    // Reveals the action's button on `row`, as a swipe does; -1 hides it.
    void revealRowAction(int row);
    // The revealed button, or null; and the row it stands on (-1 when none).
    QPushButton* rowActionButton() const;
    int rowActionRow() const { return actionButton_ ? actionRow_ : -1; }
    // How far the row with the action slides left now (0 when no row is slid).
    int rowSlide() const { return slide_; }
    // How far a row's content moves right to make room for the edit control: 0 unless the list
    // that draws the row is editing.
    static int editIndent(const QStyleOptionViewItem& option);
    static constexpr int kEditIndent = 38;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeFooter();
    // The edit control of the row at `rowRect`, in viewport coordinates.
    static QRect editControlRect(const QRect& rowRect);

    void lastRowCheck();
    QPushButton* makeActionButton(int row);
    // Slides the row to `offset` points left, animated or at once, keeping its button at its
    // right end; a row slid back to 0 lets its button go.
    void slideRowTo(int offset, bool animated);
    void placeSlid();
    void paintSlidRow(QPainter* painter);

    ListFooter* footer_ = nullptr;
    QPointer<ReloadButton> reload_;
    std::function<void()> lastRowReached_;

    QString actionText_;
    std::function<void(int)> action_;
    bool editing_ = false;
    QPointer<QPushButton> actionButton_;
    int actionRow_ = -1;
    // The row drawn slid (the revealed one, or one sliding back), its button and how far it is.
    int slidRow_ = -1;
    QPointer<QPushButton> slidButton_;
    int slide_ = 0;
    QPointer<QVariantAnimation> slideAnimation_;
    // The touch under way: where it began, and whether it belongs to the row action (a swipe,
    // a touch on the edit control, or the touch that hides a revealed button) rather than a tap.
    QPoint pressAt_;
    bool pressTaken_ = false;
    bool sideways_ = false;
};

}  // namespace qlgui
