/*
 * Holds a list view over a vector model of catalogue entries, drawn by CatalogueRow, which reads
 * the chosen row through a callback. A click goes to chooseRow, which marks the row, repaints, and
 * passes that row's entry to the subclass's chosen().
 */
#include "mall/CataloguePanel.h"

#include "kit/ListView.h"
#include "mall/CatalogueRow.h"

namespace qlgui {

CataloguePanel::CataloguePanel(const QColor& background, const QString& rowPicture, QWidget* parent)
    : Screen(parent),
      list_(new ListView(this)),
      model_(new VectorListModel<ql::CatalogueEntry>(this)) {
    list_->setModel(model_);
    list_->setItemDelegate(new CatalogueRow([this] { return chosen_; }, rowPicture, list_));
    list_->setUniformItemSizes(true);
    list_->setBackground(background);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
}

void CataloguePanel::setRows(std::vector<ql::CatalogueEntry> rows) {
    // New rows drop the mark, since the old row number would name a different entry.
    chosen_ = -1;
    model_->replace(std::move(rows));
}

void CataloguePanel::clearChoice() {
    chosen_ = -1;
    list_->viewport()->update();
}

void CataloguePanel::chooseRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    chosen_ = row;
    // Repaints the viewport because the mark is drawn by the delegate from chosen_, not stored in
    // the model.
    list_->viewport()->update();
    // A copy: what the choice sets off may refill the rows.
    const ql::CatalogueEntry entry = model_->at(row);
    chosen(entry);
}

void CataloguePanel::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

}  // namespace qlgui
