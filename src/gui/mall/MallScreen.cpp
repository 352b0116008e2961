#include "mall/MallScreen.h"

#include "database/LessonStore.h"
#include "kit/Style.h"

namespace qlgui {

MallScreen::MallScreen(QWidget* parent) : CataloguePanel(Style::categoriesPanel(), QStringLiteral("bg_buy_1.png"), parent) {
    setObjectName("MallScreen");
    setRows(ql::LessonStore().categories());
}

void MallScreen::chosen(const ql::CatalogueEntry& category) { emit categoryChosen(category); }

}  // namespace qlgui
