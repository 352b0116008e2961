/*
 * Paints one news row as an item delegate and feeds it from a vector of NewsItem records. paint()
 * draws the background, the title through drawTwoLines, the time text, the dotted line and the
 * chevron, all placed from the row's top-left. titleText() pads a title that fits on one line, so
 * that drawTwoLines, which always centres its lines in a 40-pixel box, keeps it on the top line.
 * NewsListModel exposes classTitle as DisplayRole and timestamp() as TimeRole, which are the only
 * two roles paint() reads.
 */
#include "news/NewsRow.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"

namespace qlgui {

namespace {

constexpr int kTextX = 10;
constexpr int kTitleY = 6;
constexpr int kTitleHeight = 40;
constexpr int kTimeY = 45;
constexpr int kTimeHeight = 20;
// Below this height a title takes one line.
constexpr int kOneLineHeight = 25;
// The platform's disclosure chevron: 8 × 13 points, 15 points from the right edge, light grey.

QFont titleFont() { return Style::font(16, true); }

// Up to two lines of `text` in `box`, centred vertically; what does not fit ends in an ellipsis.
void drawTwoLines(QPainter* p, const QRect& box, QString text) {
    const QFontMetrics fm(p->font());
    // QTextLayout breaks a line at LineSeparator, so the "\n " added by titleText ends the first
    // line and leaves a blank second one.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, p->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    // Only the first line is laid out; everything after its end offset becomes the second line and
    // is elided as one string.
    QTextLine first = layout.createLine();
    int secondStart = -1;
    if (first.isValid()) {
        first.setLineWidth(box.width());
        secondStart = first.textStart() + first.textLength();
    }
    layout.endLayout();
    // If no line could be made, nothing is drawn.
    if (!first.isValid()) return;

    QString line1 = text.mid(first.textStart(), first.textLength());
    QString rest = text.mid(secondStart);
    // The separator that closed the first line would otherwise be drawn as a glyph.
    line1.remove(QChar::LineSeparator);
    const bool twoLines = !rest.isEmpty();
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    // Two lines share the box evenly, whatever the font's own line spacing.
    const int pitch = std::min(fm.lineSpacing(), box.height() / 2);
    // With a 40-pixel box and a line spacing of 20, pitch is 20: two lines start at the box top,
    // one line starts 10 pixels lower.
    const int top = box.top() + (box.height() - (twoLines ? 2 : 1) * pitch) / 2;
    p->save();
    // The two pixels of slack above and below keep glyph overhang visible without reaching the
    // time text.
    p->setClipRect(box.adjusted(0, -2, 0, 2));
    p->drawText(QRect(box.left(), top, box.width(), pitch), Qt::AlignLeft | Qt::AlignVCenter, line1);
    if (twoLines)
        p->drawText(QRect(box.left(), top + pitch, box.width(), pitch), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(rest, Qt::ElideRight, box.width()));
    p->restore();
}


}  // namespace

NewsRow::NewsRow(NewsRowOptions options, QObject* parent) : QStyledItemDelegate(parent), options_(options) {}

QString NewsRow::titleText(const QString& title, int width) {
    const QFontMetrics fm(titleFont());
    // The title is wrapped at the row's title width; a wrapped height under kOneLineHeight means a
    // single line.
    const int needed = fm.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap | Qt::TextWrapAnywhere, title).height();
    return needed < kOneLineHeight ? title + QStringLiteral("\n ") : title;
}

QSize NewsRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Before the view has given the row a width, the screen width is used; the height always comes
    // from the options.
    return {option.rect.width() > 0 ? option.rect.width() : Style::kScreenWidth, options_.height};
}

void NewsRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect row = option.rect;
    p->save();
    p->fillRect(row, Qt::white);
    p->drawPixmap(row.topLeft(), Pictures::scaled(QStringLiteral("list_bg.png"), row.size()));

    p->setFont(titleFont());
    p->setPen(Qt::black);
    const QRect titleBox(row.left() + kTextX, row.top() + kTitleY, options_.titleWidth, kTitleHeight);
    drawTwoLines(p, titleBox, titleText(index.data(Qt::DisplayRole).toString(), options_.titleWidth));

    p->setFont(Style::font(14));
    p->setPen(Style::grey());
    const QRect timeBox(row.left() + kTextX, row.top() + kTimeY, options_.timeWidth, kTimeHeight);
    p->drawText(timeBox, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(TimeRole).toString(), Qt::ElideRight, timeBox.width()));

    // With NewsListScreen's options (lineX 10, inset 22, bottom 68) on a 320-wide row, the line
    // runs 298 pixels and ends 2 pixels above the 70-pixel row's bottom.
    RowPainting::drawDottedLine(p, row.left() + options_.lineX, row.top() + options_.lineBottom,
                                row.width() - options_.lineInset);
    if (options_.disclosure) RowPainting::drawChevron(p, row);
    p->restore();
}

void NewsListModel::setRecords(std::vector<ql::NewsItem> records) {
    // The whole vector is replaced, so views must drop every row they hold.
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

void NewsListModel::append(const std::vector<ql::NewsItem>& records) {
    // Without this guard, an empty append would pass a last row below the first to
    // beginInsertRows.
    if (records.empty()) return;
    const int first = rowCount();
    // With 20 rows and 10 new records, rows 20 to 29 are announced.
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    records_.insert(records_.end(), records.begin(), records.end());
    endInsertRows();
}

int NewsListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant NewsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ql::NewsItem& item = records_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) return QString::fromStdString(ql::textOf(item.classTitle));
    if (role == NewsRow::TimeRole) return QString::fromStdString(item.timestamp());
    return {};
}

}  // namespace qlgui
