/*
 * Lists one category's entries from that category's table, and turns a choice into the stored
 * category id paired with the entry's id.
 */
#include "mall/RegionPanel.h"

#include "database/LessonStore.h"
#include "kit/Style.h"

namespace qlgui {

RegionPanel::RegionPanel(QWidget* parent) : CataloguePanel(Style::regionsPanel(), {}, parent) {
    setObjectName("RegionPanel");
}

void RegionPanel::showCategory(const std::string& table, const std::string& categoryId) {
    // The category id is kept so that a later choice can report it.
    table_ = table;
    categoryId_ = categoryId;
    // A missing table lists nothing.
    setRows(ql::LessonStore().regions(table_));
}

void RegionPanel::chosen(const ql::CatalogueEntry& region) {
    emit regionChosen(categoryId_, region.C_or_P_id);
}

}  // namespace qlgui
