#pragma once
// The rows of the news home's own list: the headline slider (150 points), the recommended news
// (70 each, drawn as every news row) and the open lessons (90 each). The model holds what was
// shown at the last reload; lists that change in between show at the next one.

#include "api/Records.h"
#include "news/NewsRow.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace qlgui {

class NewsHomeModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { Slider, News, Lesson };
    enum Role { KindRole = Qt::UserRole + 10 };

    using QAbstractListModel::QAbstractListModel;

    void reload(const std::vector<ql::NewsItem>& news, const std::vector<ql::Lesson>& lessons);
    Kind kindOf(int row) const;
    // The row's place within its kind (the n-th news row, the n-th lesson).
    int positionOf(int row) const;
    const std::vector<ql::NewsItem>& news() const { return news_; }
    const std::vector<ql::Lesson>& lessons() const { return lessons_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ql::NewsItem> news_;
    std::vector<ql::Lesson> lessons_;
};

class NewsHomeRows : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSliderHeight = 150;
    static constexpr int kNewsHeight = 70;
    static constexpr int kLessonHeight = 90;

    explicit NewsHomeRows(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The slider widget covers its whole row: no text layout of the style is asked for.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    void paintLesson(QPainter* painter, const QRect& row, const QModelIndex& index) const;
    NewsRow news_;
};

}  // namespace qlgui
