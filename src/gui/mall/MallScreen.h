#pragma once
// The first panel of the mall: the examination categories from the catalogue that ships in the
// local database. Choosing one brings its regions in beside it (see MallPanels).

#include "mall/CataloguePanel.h"

namespace qlgui {

class MallScreen : public CataloguePanel {
    Q_OBJECT
public:
    explicit MallScreen(QWidget* parent = nullptr);

signals:
    void categoryChosen(const ql::CatalogueEntry& category);

protected:
    void chosen(const ql::CatalogueEntry& category) override;
};

}  // namespace qlgui
