#pragma once
// The list of the kit, which every scrolling list of the app is: rows laid out for the full
// width with no frame and no scroll bars, scrolled by dragging as on a phone (DragScrolling),
// a tap emitting clicked() and nothing ever selected. A paged list shows its loading footer
// under the rows while the next page loads.

#include <QListView>

namespace qlgui {

class ListFooter;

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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFooter();

    ListFooter* footer_ = nullptr;
};

}  // namespace qlgui
