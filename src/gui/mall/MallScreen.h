#pragma once
// The first panel of the mall: the examination categories from the catalogue that ships in the
// local database. Choosing one brings its regions in beside it (the main frame slides the region
// panel in on "Push_left").

#include "mall/CataloguePanel.h"

#include <string>

namespace qlgui {

class MallScreen : public CataloguePanel {
    Q_OBJECT
public:
    explicit MallScreen(QWidget* parent = nullptr);

    // "2_nd_<the 15-character region table>_<category id>", which the main frame cuts apart at
    // fixed places.
    static std::string panelTag(const ql::CatalogueEntry& category);

protected:
    void chosen(const ql::CatalogueEntry& category) override;
};

}  // namespace qlgui
