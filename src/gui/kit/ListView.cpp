#include "kit/ListView.h"

#include "kit/DragScrolling.h"
#include "kit/ListFooter.h"
#include "kit/ReloadButton.h"
#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>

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

void ListView::setLastRowHandler(std::function<void()> reached) {
    if (!lastRowReached_) {
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { lastRowCheck(); });
    }
    lastRowReached_ = std::move(reached);
}

void ListView::checkLastRow() {
    lastRowCheck();
    // Rows just added are laid out on the next turn of the loop.
    QTimer::singleShot(0, this, [this] { lastRowCheck(); });
}

void ListView::lastRowCheck() {
    if (!lastRowReached_ || !isVisible() || !model()) return;
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0) return;
    const QRect last = visualRect(model()->index(rows - 1, 0, rootIndex()));
    if (last.isValid() && last.intersects(viewport()->rect())) lastRowReached_();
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

void ListView::setRowAction(const QString& text, std::function<void(int row)> action) {
    actionText_ = text;
    action_ = std::move(action);
    revealRowAction(-1);
}

void ListView::setEditing(bool editing) {
    if (editing_ == editing) return;
    editing_ = editing;
    revealRowAction(-1);
    updateEditorGeometries();
    viewport()->update();
}

QPushButton* ListView::rowActionButton() const { return actionButton_; }

int ListView::editIndent(const QStyleOptionViewItem& option) {
    const auto* list = qobject_cast<const ListView*>(option.widget);
    return list && list->isEditing() ? kEditIndent : 0;
}

QRect ListView::editControlRect(const QRect& rowRect) {
    return {rowRect.left() + 10, rowRect.center().y() - 11, 22, 22};
}

void ListView::revealRowAction(int row) {
    if (actionButton_) {
        // It may be the button whose click brought us here.
        actionButton_->hide();
        actionButton_->deleteLater();
        actionButton_ = nullptr;
    }
    actionRow_ = -1;
    if (!action_ || !model() || row < 0 || row >= model()->rowCount(rootIndex())) return;
    const QRect r = visualRect(model()->index(row, 0, rootIndex()));
    auto* button = new QPushButton(actionText_, viewport());
    button->setFont(Style::font(15, true));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; }")
                              .arg(Style::destructive().name()));
    const int w = button->fontMetrics().horizontalAdvance(actionText_) + 32;
    button->setGeometry(r.right() + 1 - w, r.top(), w, r.height());
    connect(button, &QPushButton::clicked, this, [this, row] {
        revealRowAction(-1);
        if (action_) action_(row);
    });
    button->show();
    actionButton_ = button;
    actionRow_ = row;
}

void ListView::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position().toPoint();
    pressTaken_ = sideways_ = false;
    if (actionButton_) {
        // With a button revealed, a touch elsewhere only takes it away.
        revealRowAction(-1);
        pressTaken_ = true;
        return;
    }
    if (editing_ && action_) {
        const QModelIndex index = indexAt(pressAt_);
        // A finger is wider than the control: the touch counts a little around it.
        if (index.isValid() && editControlRect(visualRect(index)).adjusted(-8, -12, 8, 12).contains(pressAt_)) {
            revealRowAction(index.row());
            pressTaken_ = true;
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    if (pressTaken_) return;
    const QPoint d = event->position().toPoint() - pressAt_;
    // A drag mostly sideways is given up by the scrolling; it never taps, and leftwards it
    // reveals the action.
    if ((event->buttons() & Qt::LeftButton) && std::abs(d.x()) >= 12 && std::abs(d.x()) > 2 * std::abs(d.y()))
        sideways_ = true;
    if (sideways_) {
        const QModelIndex index = indexAt(pressAt_);
        if (action_ && d.x() <= -30 && index.isValid()) {
            revealRowAction(index.row());
            pressTaken_ = true;
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    const bool notATap = pressTaken_ || sideways_;
    pressTaken_ = sideways_ = false;
    // A touch that belonged to the action, or went sideways, is not a tap on the row.
    if (notATap) return;
    QListView::mouseReleaseEvent(event);
}

void ListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    if (actionButton_) revealRowAction(-1);
}

void ListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!editing_ || !action_ || !model()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int rows = model()->rowCount(rootIndex());
    const QModelIndex first = indexAt(QPoint(1, 0));
    for (int row = first.isValid() ? first.row() : 0; row < rows; ++row) {
        const QRect r = visualRect(model()->index(row, 0, rootIndex()));
        if (r.top() > viewport()->height()) break;
        const QRect c = editControlRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(Style::destructive());
        p.drawEllipse(c);
        p.setBrush(Qt::white);
        p.drawRect(QRect(c.left() + 5, c.center().y() - 1, c.width() - 10, 3));
    }
}

void ListView::placeFooter() {
    if (!footer_) return;
    footer_->setGeometry(0, height() - ListFooter::kHeight, width(), ListFooter::kHeight);
}

}  // namespace qlgui
