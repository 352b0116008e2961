#pragma once
// The third panel of the mall: all courses, the written test or the interview of the category
// and region chosen. Choosing one opens the course list over the tab frame.

#include "mall/CataloguePanel.h"

#include <string>

namespace qlgui {

class SubjectPanel : public CataloguePanel {
    Q_OBJECT
public:
    explicit SubjectPanel(QWidget* parent = nullptr);

    void showRegion(const std::string& categoryId, const std::string& regionId);
    const std::string& categoryId() const { return categoryId_; }
    const std::string& regionId() const { return regionId_; }

protected:
    // Each row's C_or_P_id is the subject it asks for: "0" all, "1" written test, "2" interview.
    void chosen(const ql::CatalogueEntry& subject) override;

private:
    std::string categoryId_, regionId_;
};

}  // namespace qlgui
