#include "kit/ListView.h"

#include "kit/DragScrolling.h"
#include "kit/ListFooter.h"
#include "kit/ReloadButton.h"

namespace qlgui {

ListView::ListView(QWidget* parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    DragScrolling::enable(this);
}

void ListView::setBackground(const QBrush& brush) {
    for (QWidget* w : {static_cast<QWidget*>(this), viewport()}) {
        QPalette palette = w->palette();
        palette.setBrush(QPalette::Base, brush);
        w->setPalette(palette);
    }
}

ListFooter* ListView::footer() {
    if (!footer_) footer_ = new ListFooter(this);
    return footer_;
}

void ListView::setFooterLoading(bool loading) {
    if (!footer_ && !loading) return;
    footer();
    setViewportMargins(0, 0, 0, loading ? ListFooter::kHeight : 0);
    placeFooter();
    if (loading)
        footer_->start();
    else
        footer_->stop();
}

void ListView::offerReload(std::function<void()> retry) {
    if (reload_) return;
    reload_ = new ReloadButton(this, [this, retry = std::move(retry)] {
        reload_ = nullptr;  // a failure of the retry may offer a new one
        retry();
    });
}

void ListView::dismissReload() {
    if (reload_) reload_->dismiss();
    reload_ = nullptr;
}

ReloadButton* ListView::reloadButton() const { return reload_; }

void ListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placeFooter();
}

void ListView::placeFooter() {
    if (!footer_) return;
    footer_->setGeometry(0, height() - ListFooter::kHeight, width(), ListFooter::kHeight);
}

}  // namespace qlgui
