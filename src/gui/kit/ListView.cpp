#include "kit/ListView.h"

#include "kit/Animations.h"
#include "kit/DragScrolling.h"
#include "kit/ListFooter.h"
#include "kit/ReloadButton.h"
#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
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

QPushButton* ListView::makeActionButton(int row) {
    auto* button = new QPushButton(actionText_, viewport());
    button->setFont(Style::font(15, true));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; }")
                              .arg(Style::destructive().name()));
    connect(button, &QPushButton::clicked, this, [this, row] {
        revealRowAction(-1);
        if (action_) action_(row);
    });
    return button;
}

void ListView::revealRowAction(int row) {
    if (actionButton_) {
        // The row slides back over its button, which goes once it is covered (it may be the
        // button whose click brought us here: it is never deleted at once).
        actionButton_->setEnabled(false);
        actionButton_ = nullptr;
        actionRow_ = -1;
        slideRowTo(0, true);
    }
    actionRow_ = -1;
    if (!action_ || !model() || row < 0 || row >= model()->rowCount(rootIndex())) return;
    if (slidRow_ != row) slideRowTo(0, false);  // another row sliding back stops where it is
    QPushButton* button = slidRow_ == row && slidButton_ ? slidButton_.data() : makeActionButton(row);
    button->setEnabled(true);
    button->show();
    actionButton_ = slidButton_ = button;
    actionRow_ = slidRow_ = row;
    slideRowTo(button->fontMetrics().horizontalAdvance(actionText_) + 32, true);
}

void ListView::slideRowTo(int offset, bool animated) {
    if (slideAnimation_) slideAnimation_->stop();
    if (slidRow_ < 0) return;
    auto apply = [this](int to) {
        slide_ = to;
        placeSlid();
        if (to > 0) return;
        // Slid back: the row is whole again and its button goes.
        if (slidButton_ && slidButton_ != actionButton_) {
            slidButton_->hide();
            slidButton_->deleteLater();
        }
        slidButton_ = nullptr;
        slidRow_ = -1;
    };
    if (!animated || !Animations::enabled() || !isVisible() || slide_ == offset) {
        apply(offset);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(slide_);
    animation->setEndValue(offset);
    animation->setDuration(Animations::kTransitionMs * 2 / 3);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        slide_ = v.toInt();
        placeSlid();
    });
    connect(animation, &QVariantAnimation::finished, this, [apply, offset] { apply(offset); });
    slideAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The button stands at the slid row's right end, as if fixed to it.
void ListView::placeSlid() {
    if (slidRow_ >= 0 && slidButton_ && model() && slidRow_ < model()->rowCount(rootIndex())) {
        const QRect r = visualRect(model()->index(slidRow_, 0, rootIndex()));
        const int w = slidButton_->fontMetrics().horizontalAdvance(actionText_) + 32;
        slidButton_->setGeometry(r.right() + 1 - slide_, r.top(), w, r.height());
    }
    viewport()->update();
}

// The slid row drawn again over itself, moved left; the strip it uncovers is the button's colour
// until the button is there.
void ListView::paintSlidRow(QPainter* painter) {
    if (slidRow_ < 0 || slide_ <= 0 || !model() || slidRow_ >= model()->rowCount(rootIndex())) return;
    const QModelIndex index = model()->index(slidRow_, 0, rootIndex());
    const QRect r = visualRect(index);
    if (!r.intersects(viewport()->rect())) return;
    const qreal ratio = viewport()->devicePixelRatioF();
    QPixmap row(r.size() * ratio);
    row.setDevicePixelRatio(ratio);
    row.fill(Qt::transparent);
    {
        QPainter p(&row);
        p.fillRect(QRect(QPoint(), r.size()), viewport()->palette().brush(QPalette::Base));
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(), r.size());
        itemDelegateForIndex(index)->paint(&p, option, index);
    }
    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, Style::destructive());
    painter->drawPixmap(r.topLeft() - QPoint(slide_, 0), row);
    painter->restore();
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
        if (!action_ || !index.isValid()) return;
        if (d.x() <= -30) {
            revealRowAction(index.row());
            pressTaken_ = true;
        } else if (slidRow_ < 0 || slidRow_ == index.row()) {
            // Until it is far enough to reveal the button, the row follows the finger.
            slidRow_ = index.row();
            slideRowTo(std::max(0, -d.x()), false);
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    const bool notATap = pressTaken_ || sideways_;
    // A swipe let go before it revealed the button slides back.
    if (!actionButton_ && slidRow_ >= 0) slideRowTo(0, true);
    pressTaken_ = sideways_ = false;
    // A touch that belonged to the action, or went sideways, is not a tap on the row.
    if (notATap) return;
    QListView::mouseReleaseEvent(event);
}

void ListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    if (actionButton_) revealRowAction(-1);
    placeSlid();
}

void ListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    QPainter p(viewport());
    paintSlidRow(&p);
    if (!editing_ || !action_ || !model()) return;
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
