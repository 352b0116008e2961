/*
 * Drives the three catalogue panels. A category choice fills the region panel and brings it in,
 * and a region choice fills the subject panel. Each panel after the first is made on the first
 * choice; after that it is refilled and expanded or collapsed into view.
 */
#include "mall/MallPanels.h"

#include "database/CatalogueEntry.h"

namespace qlgui {

MallPanels::MallPanels(QWidget* parent) : StackedPanels(parent), categories_(new MallScreen()) {
    // The insets are 110 and 320 points.
    setLeftInset(110);
    setLargeLeftInset(320);
    connect(categories_, &MallScreen::categoryChosen, this, &MallPanels::showCategory);
    pushPanel(categories_, false);
}

void MallPanels::showCategory(const ql::CatalogueEntry& category) {
    if (!regionPanel_) {
        regionPanel_ = new RegionPanel();
        connect(regionPanel_, &RegionPanel::regionChosen, this, &MallPanels::showRegion);
        // The panel is filled before it is pushed, so it never shows empty.
        regionPanel_->showCategory(category.nextTable, category.C_or_P_id);
        pushPanel(regionPanel_, true);
        return;
    }
    regionPanel_->showCategory(category.nextTable, category.C_or_P_id);
    // Another category: its regions come forward, and a subject panel of the old one goes.
    if (visiblePanelCount() > 2) collapse(visiblePanelCount() - 2, true);
    else if (visiblePanelCount() < 2) expand(2 - visiblePanelCount(), true);
}

void MallPanels::showRegion(const std::string& categoryId, const std::string& regionId) {
    if (!subjectPanel_) {
        subjectPanel_ = new SubjectPanel();
        subjectPanel_->showRegion(categoryId, regionId);
        pushPanel(subjectPanel_, true);
        return;
    }
    subjectPanel_->showRegion(categoryId, regionId);
    // This brings the subjects back after a category change collapsed them.
    if (visiblePanelCount() < 3) expand(3 - visiblePanelCount(), true);
}

}  // namespace qlgui
