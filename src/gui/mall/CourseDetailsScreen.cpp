#include "mall/CourseDetailsScreen.h"

namespace qlgui {

CourseDetailsScreen::CourseDetailsScreen(const QString& netclassId, QWidget* parent)
    : NavBarScreen(QStringLiteral("课程详情"), QString(), std::nullopt, parent), netclassId_(netclassId) {
    setObjectName("CourseDetailsScreen");
}

}  // namespace qlgui
