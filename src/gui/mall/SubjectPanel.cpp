/*
 * Third panel of the mall, with three fixed subject rows. It keeps the category and region set by
 * showRegion and pushes a course list for those two and the chosen row's id.
 */
#include "mall/SubjectPanel.h"

#include "kit/NavigationStack.h"
#include "kit/Style.h"
#include "mall/CourseListScreen.h"

namespace qlgui {

SubjectPanel::SubjectPanel(QWidget* parent) : CataloguePanel(Style::subjectsPanel(), {}, parent) {
    setObjectName("SubjectPanel");
    setRows({{1, "全部", "", "", "0"}, {2, "笔试", "", "", "1"}, {3, "面试", "", "", "2"}});
}

void SubjectPanel::showRegion(const std::string& categoryId, const std::string& regionId) {
    categoryId_ = categoryId;
    regionId_ = regionId;
    // A new category or region takes away the earlier choice, so the rows start again with nothing
    // chosen.
    clearChoice();
}

void SubjectPanel::chosen(const ql::CatalogueEntry& subject) {
    if (auto* stack = navigationStack())
        stack->push(CourseListScreen::ofCatalogue(categoryId_, regionId_, subject.C_or_P_id), true);
}

}  // namespace qlgui
