#pragma once
// The first panel of the mall: the examination categories from the catalogue that ships in the
// local database, read when the panel first shows (the database is not opened for a start that
// never comes here). Choosing one brings its regions in beside it (see MallPanels).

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
    void showEvent(QShowEvent* event) override;

private:
    bool filled_ = false;
};

}  // namespace qlgui
