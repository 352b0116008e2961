#pragma once
// A row of the mall's catalogue panels, 55 points high: the name on one line in the system font
// 17, a disclosure chevron and the dotted line across its top. The row the user chose last stays
// marked grey, so the panels beside it read as its contents.

#include <QStyledItemDelegate>

#include <functional>

namespace qlgui {

class CatalogueRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;

    // `chosen` tells which row is marked (-1: none); `picture` names the picture each row is
    // drawn on (none when empty).
    CatalogueRow(std::function<int()> chosen, QString picture, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<int()> chosen_;
    QString picture_;
};

}  // namespace qlgui
