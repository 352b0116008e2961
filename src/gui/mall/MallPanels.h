#pragma once
// The mall's catalogue as panels stacked from the left: the categories (the root panel), then the
// regions of the category chosen, then the subjects of the region chosen. The region and subject
// panels are made on the first choice and refilled after; choosing another category puts the
// subject panel away until a region of it is chosen.

#include "kit/StackedPanels.h"
#include "mall/MallScreen.h"
#include "mall/RegionPanel.h"
#include "mall/SubjectPanel.h"

#include <QPointer>

#include <string>

namespace qlgui {

class MallPanels : public StackedPanels {
    Q_OBJECT
public:
    explicit MallPanels(QWidget* parent = nullptr);

    MallScreen* categories() const { return categories_; }
    RegionPanel* regionPanel() const { return regionPanel_; }
    SubjectPanel* subjectPanel() const { return subjectPanel_; }

    // The regions of `category` (read from its own table), beside the categories.
    void showCategory(const ql::CatalogueEntry& category);
    // The subjects of a region of the category on show, beside the regions.
    void showRegion(const std::string& categoryId, const std::string& regionId);

private:
    MallScreen* categories_;
    QPointer<RegionPanel> regionPanel_;
    QPointer<SubjectPanel> subjectPanel_;
};

}  // namespace qlgui
