#pragma once
// The second panel of the mall: the regions (or other entries) of one category, read from the
// category's own table. Made once and refilled for each category chosen; choosing a region
// brings the subject panel in beside it.

#include "mall/CataloguePanel.h"

#include <string>

namespace qlgui {

class RegionPanel : public CataloguePanel {
    Q_OBJECT
public:
    explicit RegionPanel(QWidget* parent = nullptr);

    // Lists the rows of `table` for the category `categoryId`.
    void showCategory(const std::string& table, const std::string& categoryId);
    const std::string& table() const { return table_; }
    const std::string& categoryId() const { return categoryId_; }

signals:
    void regionChosen(const std::string& categoryId, const std::string& regionId);

protected:
    void chosen(const ql::CatalogueEntry& region) override;

private:
    std::string table_, categoryId_;
};

}  // namespace qlgui
