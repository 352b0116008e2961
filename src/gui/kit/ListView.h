#pragma once
// The list of the kit, which every scrolling list of the app is: rows laid out for the full
// width with no frame and no scroll bars, scrolled by dragging as on a phone (DragScrolling),
// a tap emitting clicked() and nothing ever selected. A paged list shows its loading footer
// under the rows while the next page loads; a list whose load failed with nothing to show
// offers a reload.

#include <QListView>
#include <QPointer>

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

    // Lays the reload button over the list, unless it is there already; a touch on it takes it
    // away and calls `retry`.
    void offerReload(std::function<void()> retry);
    // Takes the reload button away, if it is there.
    void dismissReload();
    ReloadButton* reloadButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFooter();

    ListFooter* footer_ = nullptr;
    QPointer<ReloadButton> reload_;
};

}  // namespace qlgui
