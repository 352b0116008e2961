/*
 * Turns the screen's sections into one column of row widgets inside a drag-scrolled area, building
 * a new content widget on every setSections call. Each row is a RowWidget that paints its own card
 * segment, places its accessory and runs its row's action on a tap. setHeader and setFooterLoading
 * rebuild through setSections with the current sections, which moves the header and footer into
 * the new content. The last-row handler is checked on every scroll and once more after each
 * rebuild.
 */
#include "kit/GroupedList.h"

#include "kit/ListFooter.h"

#include "kit/DragScrolling.h"
#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qlgui {

namespace {

constexpr int kTextLeft = 12;
constexpr int kRightEnd = 12;

QFont titleFontOf(const GroupedList::Row& row) {
    // A default-constructed QFont means no font was set, so the title falls back to size 15, bold
    // for a header row.
    if (row.titleFont != QFont()) return row.titleFont;
    return Style::font(15, row.header);
}

// One row: its own painting, and the accessory widget laid at its right end.
class RowWidget : public QWidget {
public:
    // The fixed height is exactly Row::height, so a wrapped title shows as many lines as that
    // height holds.
    RowWidget(const GroupedList::Row& row, bool first, bool last, QWidget* parent)
        : QWidget(parent), row_(row), first_(first), last_(last) {
        setFixedHeight(row.height);
        // Rebuilding from the same Row moves the accessory into the new row before the old content
        // is deleted.
        if (row_.accessory) row_.accessory->setParent(this);
        // A switch at a row's end is named by the row (a screen reader adds its state).
        if (row_.accessory && row_.accessory->accessibleName().isEmpty()) row_.accessory->setAccessibleName(row_.title);
    }

    void tap() {
        if (row_.tapped) row_.tapped();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (!row_.accessory) return;
        // The accessory keeps its size hint up to half the row's width and its full height. It is
        // right-aligned kRightEnd from the edge and centred vertically.
        const QSize size = row_.accessory->sizeHint().boundedTo(QSize(width() / 2, height()));
        row_.accessory->setGeometry(width() - kRightEnd - size.width(), (height() - size.height()) / 2, size.width(),
                                    size.height());
    }
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->pos(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A drag scrolls the list; only a touch that stays put taps.
        if ((e->pos() - pressed_).manhattanLength() < 8 && rect().contains(e->pos())) tap();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card: round corners at the section's ends, a hairline between rows.
        QPainterPath card;
        // Half-pixel insets put the 1 px border on pixel centres. The top and bottom insets apply
        // only at a section's ends.
        const QRectF r = QRectF(rect()).adjusted(0.5, first_ ? 0.5 : 0, -0.5, last_ ? -0.5 : 0);
        constexpr qreal radius = 8;
        // A middle row's rounded rect reaches one radius past its top or bottom, and the clip to
        // rect() cuts those corners off. Only a section's first row shows round top corners, and
        // only its last row shows round bottom ones.
        card.addRoundedRect(r.adjusted(0, first_ ? 0 : -radius, 0, last_ ? 0 : radius), radius, radius);
        p.setClipRect(rect());
        p.fillPath(card, row_.header ? QColor(247, 247, 247) : Qt::white);
        p.setPen(Style::cardBorder());
        p.drawPath(card);
        // The separator starts at kTextLeft, under the text, and is left out under a section's
        // last row.
        if (!last_) p.drawLine(QPointF(kTextLeft, height() - 0.5), QPointF(width(), height() - 0.5));

        // right moves leftwards as each item at the right end takes its width plus a gap. What
        // remains bounds the detail and the title.
        int right = width() - kRightEnd;
        if (row_.chevron) {
            // The chevron's area ends 5 px from the row's edge (−12 + 15 − 8).
            RowPainting::drawChevron(&p, rect().adjusted(0, 0, -kRightEnd + 15 - 8, 0));
            right -= 16;
        }
        if (!row_.picture.isEmpty()) {
            const QPixmap picture = Pictures::pixmap(row_.picture);
            const QSizeF size = picture.deviceIndependentSize();
            const QRectF at(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
            p.drawPixmap(at, picture, picture.rect());
            right -= static_cast<int>(size.width()) + 6;
        }
        // resizeEvent places the accessory; here only its width and a 6 px gap are reserved.
        if (row_.accessory) right -= row_.accessory->width() + 6;
        p.setPen(row_.detailColour);
        p.setFont(Style::font(14));
        int detailWidth = 0;
        if (!row_.detail.isEmpty()) {
            // A little slack: the measured advance can fall short of what eliding counts.
            detailWidth = std::min(p.fontMetrics().horizontalAdvance(row_.detail) + 2, (right - kTextLeft) / 2);
            p.drawText(QRect(right - detailWidth, 0, detailWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(row_.detail, Qt::ElideRight, detailWidth));
        }
        int left = kTextLeft;
        if (!row_.icon.isEmpty()) {
            // Icons of different sizes share one slot, so the titles line up.
            const QPixmap icon = Pictures::pixmap(row_.icon);
            const QSizeF size = icon.deviceIndependentSize();
            // A 20-wide icon lands at x = 10 + (30 − 20) / 2 = 15, and the title starts at
            // kIconSlot whatever the icon's size.
            const QRectF at(GroupedList::kMargin + (30 - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
            p.drawPixmap(at, icon, icon.rect());
            left = GroupedList::kIconSlot;
        }
        p.setPen(Qt::black);
        p.setFont(titleFontOf(row_));
        // With left 12, right 288 and a 100-wide detail, the title box is 288 − 12 − 100 − 8 = 168
        // wide.
        QRect title(left, 2, right - left - detailWidth - (detailWidth ? 8 : 0), height() - 4);
        if (!row_.subtitle.isEmpty()) {
            const QFont small = Style::font(13);
            const int lineHeight = QFontMetrics(small).height();
            // The subtitle takes one line of the 13 pt font off the bottom of the title box. The
            // title stays centred in what remains.
            title.setHeight(title.height() - lineHeight);
            p.setPen(Style::darkGrey());
            p.setFont(small);
            const QRect below(title.left(), title.bottom(), title.width(), lineHeight);
            p.drawText(below, Qt::AlignLeft | Qt::AlignTop,
                       QFontMetrics(small).elidedText(row_.subtitle, Qt::ElideRight, below.width()));
            p.setPen(Qt::black);
            p.setFont(titleFontOf(row_));
        }
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row_.title);
    }

private:
    GroupedList::Row row_;
    bool first_, last_;
    QPoint pressed_;
};

}  // namespace

// Both scroll bars stay hidden and scrolling comes from dragging. The transparent viewport lets
// the screen's background show between the cards.
GroupedList::GroupedList(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet("QScrollArea { background: transparent; }");
    DragScrolling::enable(this);
}

void GroupedList::setHeader(QWidget* header) {
    // A replaced header is deleted later, not at once. The rebuild then puts the new header, or
    // none, above the sections.
    if (header_ && header_ != header) header_->deleteLater();
    header_ = header;
    setSections(std::move(sections_));
}

void GroupedList::setSections(std::vector<Section> sections) {
    // The position is read before the rebuild and restored after setWidget, so the list stays
    // where it was.
    const int scrolled = verticalScrollBar()->value();
    sections_ = std::move(sections);
    // rowWidgets_ is rebuilt in step with sections_, one vector per section, and is what
    // rowWidget() indexes.
    rowWidgets_.clear();
    auto* content = new QWidget;
    // A plain widget without a background of its own: the screen shows between the cards, also
    // where the rows are first exposed before they paint.
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (header_) {
        header_->setParent(content);
        outer->addWidget(header_);
        header_->show();
    }
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    for (size_t s = 0; s < sections_.size(); ++s) {
        std::vector<QWidget*> widgets;
        const Section& section = sections_[s];
        for (size_t r = 0; r < section.size(); ++r) {
            // A one-row section passes both first and last, so its card is rounded top and bottom.
            auto* row = new RowWidget(section[r], r == 0, r + 1 == section.size(), content);
            column->addWidget(row);
            widgets.push_back(row);
        }
        rowWidgets_.push_back(std::move(widgets));
        // Only between sections; the column's own margins give the space before the first and
        // after the last.
        if (s + 1 < sections_.size()) column->addSpacing(kMargin);
    }
    if (footer_) {
        // The footer moves into the new content; the old content must not take it along.
        footer_->setParent(content);
        outer->addWidget(footer_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // The former rows go once control is back in the event loop: the list is often rebuilt from
    // a tap on one of them, or from a switch of theirs.
    if (QWidget* former = takeWidget()) {
        former->hide();
        former->deleteLater();
    }
    // takeWidget has already detached the old content, so setWidget does not destroy it at once.
    setWidget(content);
    content_ = content;
    verticalScrollBar()->setValue(scrolled);
    // The check waits for the next turn of the loop, once the new rows are laid out.
    if (lastRowReached_) QTimer::singleShot(0, this, [this] { lastRowCheck(); });
}

void GroupedList::setLastRowHandler(std::function<void()> reached) {
    // The scroll bar connection is made only on the first call; later calls just replace the
    // handler.
    if (!lastRowReached_) connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { lastRowCheck(); });
    lastRowReached_ = std::move(reached);
}

void GroupedList::lastRowCheck() {
    if (!lastRowReached_ || !isVisible() || rowWidgets_.empty() || rowWidgets_.back().empty()) return;
    QWidget* last = rowWidgets_.back().back();
    // While the list is being rebuilt the new rows are not in it yet.
    if (!viewport()->isAncestorOf(last)) return;
    // The last row's rectangle in viewport coordinates; an overlap of even one pixel counts as in
    // view.
    const QRect shown(last->mapTo(viewport(), QPoint(0, 0)), last->size());
    if (shown.intersects(viewport()->rect())) lastRowReached_();
}

void GroupedList::setFooterLoading(bool loading) {
    // A missing footer counts as not loading, so a repeated call changes nothing.
    if (loading == (footer_ && footer_->isLoading())) return;
    if (loading) {
        // Each start makes a new footer, and stopping deletes it. footer_ then reads null, so the
        // rebuild leaves it out.
        footer_ = new ListFooter(this);
        footer_->start();
    } else {
        delete footer_;
    }
    setSections(std::move(sections_));
}

QWidget* GroupedList::rowWidget(int section, int row) const {
    if (section < 0 || section >= static_cast<int>(rowWidgets_.size())) return nullptr;
    const auto& rows = rowWidgets_[static_cast<size_t>(section)];
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
}

void GroupedList::tapRow(int section, int row) {
    // Every entry in rowWidgets_ is a RowWidget made by setSections. Out-of-range indexes give
    // null and do nothing.
    if (auto* w = static_cast<RowWidget*>(rowWidget(section, row))) w->tap();
}

int GroupedList::heightFor(const QString& text, const QFont& font, int extra) const {
    // The width leaves out both card margins, the text inset, the right end and 16 for a chevron.
    // A 320 viewport gives 320 − 20 − 12 − 12 − 16 = 260, and the result is never under 100.
    const int width = viewport()->width() - 2 * kMargin - kTextLeft - kRightEnd - 16;
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(100, width), 10000), Qt::TextWordWrap, text).height() +
           extra;
}

}  // namespace qlgui
