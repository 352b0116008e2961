#pragma once
// What the three panels of the mall's catalogue share: a list of catalogue rows over the panel's
// background, the row chosen last marked. A tap on a row calls choose().

#include "database/CatalogueEntry.h"
#include "kit/Screen.h"
#include "kit/VectorListModel.h"

#include <QColor>

#include <vector>

namespace qlgui {

class ListView;

class CataloguePanel : public Screen {
    Q_OBJECT
public:
    const std::vector<ql::CatalogueEntry>& rows() const { return model_->items(); }
    ListView* listView() const { return list_; }
    int chosenRow() const { return chosen_; }
    // What a tap on `row` does; out-of-range rows are ignored.
    void chooseRow(int row);

protected:
    // The panel's colour, and the picture each row is drawn on (none when empty).
    CataloguePanel(const QColor& background, const QString& rowPicture, QWidget* parent);
    void setRows(std::vector<ql::CatalogueEntry> rows);
    void clearChoice();
    virtual void chosen(const ql::CatalogueEntry& entry) = 0;
    void resizeEvent(QResizeEvent*) override;

private:
    ListView* list_;
    VectorListModel<ql::CatalogueEntry>* model_;
    int chosen_ = -1;
};

}  // namespace qlgui
