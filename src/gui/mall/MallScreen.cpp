#include "mall/MallScreen.h"

#include "database/LessonStore.h"
#include "platform/NotificationCenter.h"

namespace qlgui {

MallScreen::MallScreen(QWidget* parent) : CataloguePanel(QColor(246, 246, 246), QStringLiteral("bg_buy_1.png"), parent) {
    setObjectName("MallScreen");
    setRows(ql::LessonStore().categories());
}

std::string MallScreen::panelTag(const ql::CatalogueEntry& category) {
    return "2_nd_" + category.nextTable + "_" + category.C_or_P_id;
}

void MallScreen::chosen(const ql::CatalogueEntry& category) {
    ql::NotificationCenter::defaultCenter().post("Push_left", this, {{"tag", panelTag(category)}});
}

}  // namespace qlgui
