/*
 * Lays out the news home as one flat column: row 0 is the headline slider, then the recommended
 * news, then the lessons. kindOf and positionOf turn a flat row into a kind and an index within
 * that kind, and data reads only from the vectors copied at the last reload. The delegate sizes
 * each row by its kind. It draws news rows through NewsRow and lesson rows itself, and leaves the
 * slider row blank for the widget placed over it.
 */
#include "news/NewsHomeList.h"

#include "kit/Pictures.h"
#include "kit/RowPainting.h"
#include "kit/Style.h"

#include <QPainter>

namespace qlgui {

namespace {

// Lesson-only roles start at UserRole + 20, so they stay clear of KindRole at UserRole + 10.
enum LessonRole { TeacherRole = Qt::UserRole + 20, DurationRole };

}  // namespace

// The reset around the copy makes every attached view drop its cached rows and sizes before the
// new vectors are read.
void NewsHomeModel::reload(const std::vector<ql::NewsItem>& news, const std::vector<ql::Lesson>& lessons) {
    beginResetModel();
    news_ = news;
    lessons_ = lessons;
    endResetModel();
}

// There is always at least the slider row; with 3 news and 2 lessons the count is 1 + 3 + 2 = 6.
int NewsHomeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + static_cast<int>(news_.size() + lessons_.size());
}

// With 3 news items, row 3 gives 3 - 1 = 2 < 3, so it is News; row 4 gives 3, which is not below
// 3, so it is Lesson.
NewsHomeModel::Kind NewsHomeModel::kindOf(int row) const {
    if (row == 0) return Kind::Slider;
    return row - 1 < static_cast<int>(news_.size()) ? Kind::News : Kind::Lesson;
}

int NewsHomeModel::positionOf(int row) const {
    switch (kindOf(row)) {
    case Kind::Slider: return 0;
    case Kind::News: return row - 1;
    // With 3 news items, row 4 is lesson 4 - 1 - 3 = 0.
    case Kind::Lesson: return row - 1 - static_cast<int>(news_.size());
    }
    // Reached only for a value outside the enum; it gives the function a return on every path.
    return 0;
}

QVariant NewsHomeModel::data(const QModelIndex& index, int role) const {
    // A row past the current count, such as one from an index kept across a shrinking reload,
    // reads as empty instead of indexing the vectors.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Kind kind = kindOf(index.row());
    // KindRole is answered for every row, the slider included, so the delegate can pick a height
    // and a painter before any content is read.
    if (role == KindRole) return static_cast<int>(kind);
    // The slider row is named for what it shows; its pictures are the cell's own buttons.
    if (kind == Kind::Slider && role == Qt::AccessibleTextRole) return QStringLiteral("头条");
    const int at = positionOf(index.row());
    if (kind == Kind::News) {
        const auto& item = news_[static_cast<size_t>(at)];
        if (role == Qt::DisplayRole) return QString::fromStdString(ql::textOf(item.classTitle));
        if (role == NewsRow::TimeRole) return QString::fromStdString(item.timestamp());
    } else if (kind == Kind::Lesson) {
        const auto& lesson = lessons_[static_cast<size_t>(at)];
        if (role == Qt::DisplayRole) return QString::fromStdString(ql::textOf(lesson.classTitle));
        if (role == TeacherRole) return QString::fromStdString(ql::textOf(lesson.classTeacherName));
        if (role == DurationRole) return QString::fromStdString(ql::textOf(lesson.classTimeLength));
    }
    return {};
}

NewsHomeRows::NewsHomeRows(QObject* parent)
    : QStyledItemDelegate(parent),
      news_({.height = kNewsHeight, .titleWidth = Style::kScreenWidth - 40, .timeWidth = 150, .lineBottom = kNewsHeight}) {}

// Heights depend only on the kind, so wrapped lesson titles never make a row taller.
QSize NewsHomeRows::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    switch (static_cast<NewsHomeModel::Kind>(index.data(NewsHomeModel::KindRole).toInt())) {
    case NewsHomeModel::Kind::Slider: return {Style::kScreenWidth, kSliderHeight};
    case NewsHomeModel::Kind::News: return {Style::kScreenWidth, kNewsHeight};
    case NewsHomeModel::Kind::Lesson: return {Style::kScreenWidth, kLessonHeight};
    }
    return {};
}

void NewsHomeRows::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    switch (static_cast<NewsHomeModel::Kind>(index.data(NewsHomeModel::KindRole).toInt())) {
    case NewsHomeModel::Kind::Slider: break;  // the slider widget covers its row
    case NewsHomeModel::Kind::News: news_.paint(painter, option, index); break;
    case NewsHomeModel::Kind::Lesson: paintLesson(painter, option.rect, index); break;
    }
}

void NewsHomeRows::paintLesson(QPainter* p, const QRect& row, const QModelIndex& index) const {
    // The save and restore keep this row's pen and font changes from reaching the next row
    // painted.
    p->save();
    p->fillRect(row, Qt::white);
    const int w = row.width();
    // The play icon sits 40 points in from the right edge, and the title width of w - 80 keeps the
    // wrapped title clear of it.
    p->drawPixmap(QRect(row.left() + w - 40, row.top() + 28, 29, 29), Pictures::pixmap("play.png"));

    p->setPen(Qt::black);
    p->setFont(Style::font(16, true));
    const int titleWidth = w - 80;
    p->drawText(QRect(row.left() + 10, row.top() + 6, titleWidth, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                index.data(Qt::DisplayRole).toString());

    p->setPen(Style::grey());
    p->setFont(Style::font(14));
    p->drawText(QRect(row.left() + 10, row.top() + 55, 85, 20), Qt::AlignLeft | Qt::AlignVCenter, "授课老师:");
    p->drawText(QRect(row.left() + 73, row.top() + 55, 95, 20), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(TeacherRole).toString());
    p->drawText(QRect(row.left() + 200, row.top() + 50, 62, 22), Qt::AlignCenter, index.data(DurationRole).toString());

    // The dotted separator is placed at the top plus kLessonHeight, the same value sizeHint gives
    // lesson rows.
    RowPainting::drawDottedLine(p, row.left(), row.top() + kLessonHeight, w);
    p->restore();
}

}  // namespace qlgui
