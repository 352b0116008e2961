#include "mall/RegionPanel.h"

#include "database/LessonStore.h"
#include "platform/NotificationCenter.h"

namespace qlgui {

RegionPanel::RegionPanel(QWidget* parent) : CataloguePanel(QColor(230, 230, 230), {}, parent) {
    setObjectName("RegionPanel");
}

void RegionPanel::showCategory(const std::string& table, const std::string& categoryId) {
    table_ = table;
    categoryId_ = categoryId;
    // A missing table lists nothing.
    setRows(ql::LessonStore().regions(table_));
}

void RegionPanel::chosen(const ql::CatalogueEntry& region) {
    ql::NotificationCenter::defaultCenter().post(
        "Push_left_3nd", this, {{"tag", "3_nd"}, {"C_or_P_id", region.C_or_P_id}, {"CategoryId", categoryId_}});
}

}  // namespace qlgui
