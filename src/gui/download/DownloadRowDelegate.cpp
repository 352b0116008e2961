/*
 * Paints each row of the download list from the model's shared DownloadRow and its look, and turns
 * left mouse presses and releases into two signals. sizeHint and rowPart agree on the layout: a
 * row that carries a course header is taller by GroupHeader::kHeight, while paint and buttonArea
 * work only in the bottom kHeight points of the item rectangle. editorEvent stores in
 * pressedButtonRow_ the row whose button took the press. A release is a state-button tap only when
 * press and release both fall on that same row's button; any other left release is a row tap.
 */
#include "download/DownloadRowDelegate.h"

#include "download/DownloadListModel.h"
#include "kit/GroupHeader.h"
#include "kit/ListView.h"
#include "kit/Pictures.h"
#include "kit/ProgressBar.h"
#include "kit/Style.h"

#include <QMouseEvent>
#include <QPainter>

namespace qlgui {

namespace {

// Null when the index comes from a model other than DownloadListModel; paint then draws nothing
// for it.
std::shared_ptr<ql::DownloadRow> rowOf(const QModelIndex& index) {
    auto* model = qobject_cast<const DownloadListModel*>(index.model());
    return model ? model->rowAt(index.row()) : nullptr;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// Also null when no header stands above this row, which sizeHint and paint both read as "no header
// band".
const DownloadListModel::Header* headerOf(const QModelIndex& index) {
    auto* model = qobject_cast<const DownloadListModel*>(index.model());
    return model ? model->headerAbove(index.row()) : nullptr;
}

// The row's own part of `rect`: below the header when it carries one.
QRect rowPart(const QRect& rect) { return rect.adjusted(0, std::max(0, rect.height() - DownloadRowDelegate::kHeight), 0, 0); }

}  // namespace

// The area is 58 × 48 points, starting 262 points plus the edit indent from the row's left edge,
// so it covers the state button that paint draws at x 277–303 in the row's own points.
QRect DownloadRowDelegate::buttonArea(const QStyleOptionViewItem& option) {
    const QRect row = rowPart(option.rect);
    return {row.left() + ListView::editIndent(option) + 262, row.top(), 58, 48};
}

// Width follows the view; height is 90, or 90 plus GroupHeader::kHeight for a course's first row.
QSize DownloadRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), kHeight + (headerOf(index) ? GroupHeader::kHeight : 0)};
}

void DownloadRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto row = rowOf(index);
    if (!row) return;
    const ql::DownloadRowLook& look = row->look();
    if (const auto* header = headerOf(index))
        GroupHeader::paint(p, QRect(option.rect.left(), option.rect.top(), option.rect.width(), GroupHeader::kHeight),
                           header->name, header->progress);
    const QRect r = rowPart(option.rect);
    // save and restore bracket the clip, translation, pen, brush and antialiasing, so the dotted
    // line below is drawn in plain view coordinates.
    p->save();
    p->setClipRect(r);
    p->fillRect(r, Qt::white);
    p->drawPixmap(r, Pictures::pixmap("list_bg.png"));

    // The content, in the row's own points, moved right while the list edits.
    p->translate(r.left() + ListView::editIndent(option), r.top());
    p->setPen(Qt::black);
    p->setFont(Style::font(15, true));
    p->drawText(QRect(5, 6, 240, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text(row->record().title));

    ProgressBar::paint(*p, QRectF(4, 34, 200, 20), look.progress);
    p->setPen(Style::grey());
    p->setFont(Style::font(12));
    p->drawText(QRect(4, 52, 40, 14), Qt::AlignLeft | Qt::AlignVCenter, text(look.progressText));
    // Why a row fails or waits says more than its sizes, and takes their place.
    if (!look.reasonText.empty()) p->setPen(Style::destructive());
    p->drawText(QRect(120, 52, 100, 14), Qt::AlignLeft | Qt::AlignVCenter,
                text(look.reasonText.empty() ? look.lengthText : look.reasonText));
    p->setPen(Style::grey());
    p->drawText(QRect(272, 52, 50, 14), Qt::AlignLeft | Qt::AlignVCenter, text(look.statusText));
    if (row->isAutomatic()) {
        // Queued by the app, not by the user: it may be removed to keep within the offline limit.
        const QRectF tag(234, 52, 30, 14);
        p->setPen(Style::orange());
        p->setBrush(Qt::NoBrush);
        p->setRenderHint(QPainter::Antialiasing);
        p->drawRoundedRect(tag, 3, 3);
        p->setFont(Style::font(10));
        p->drawText(tag, Qt::AlignCenter, QStringLiteral("自动"));
    }

    if (look.playShown) p->drawPixmap(QRectF(279, 6, 20.5, 28.5), Pictures::pixmap("Down_play.png"), {});
    if (look.startShown) p->drawPixmap(QRectF(277, 5, 26, 30.5), Pictures::pixmap("Down_dload.png"), {});
    if (look.pauseShown) p->drawPixmap(QRectF(277, 9, 20.5, 24), Pictures::pixmap("Down_pause.png"), {});
    p->restore();

    // Drawn after restore, so it is neither shifted by the edit indent nor clipped, and it spans
    // the full row width 85 points below the row's top.
    const QPixmap line = Pictures::pixmap("dottedline_320.png");
    p->drawPixmap(QRect(r.left(), r.top() + 85, r.width(), 1), line);
}

bool DownloadRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // Returning false leaves every other event to the view's normal handling.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const bool onButton = buttonArea(option).contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        pressedButtonRow_ = onButton ? index.row() : -1;
        return false;  // the list still sees the press: a drag from the button scrolls
    }
    // Example: a press on row 3's button followed by a release on row 3 away from the button gives
    // onButton false, so it is a row tap; a press on row 3's button and a release on row 4's
    // button fails the row check and is a row tap on row 4.
    const bool buttonTap = onButton && pressedButtonRow_ == index.row();
    pressedButtonRow_ = -1;
    if (buttonTap) emit stateButtonTapped(index.row());
    else emit rowTapped(index.row());
    // The release is reported as handled, so the view does not act on it as well.
    return true;
}

}  // namespace qlgui
