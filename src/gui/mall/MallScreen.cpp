/*
 * The categories panel, which lists the database's categories on its first show and forwards each
 * choice as categoryChosen.
 */
#include "mall/MallScreen.h"

#include "database/LessonStore.h"
#include "kit/Style.h"

namespace qlgui {

MallScreen::MallScreen(QWidget* parent) : CataloguePanel(Style::categoriesPanel(), QStringLiteral("bg_buy_1.png"), parent) {
    setObjectName("MallScreen");
}

void MallScreen::showEvent(QShowEvent* event) {
    // The rows are read only once; later shows keep them.
    if (!filled_) {
        filled_ = true;
        setRows(ql::LessonStore().categories());
    }
    CataloguePanel::showEvent(event);
}

void MallScreen::chosen(const ql::CatalogueEntry& category) { emit categoryChosen(category); }

}  // namespace qlgui
