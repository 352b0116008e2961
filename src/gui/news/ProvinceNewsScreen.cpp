/*
 * Sets up the shared news-list screen for a province's list. It loads from the non-main host, adds
 * the type id to the page name, sets fixed failure and empty texts, gives the time column 195
 * pixels and uses main_00.png as the background.
 */
#include "news/ProvinceNewsScreen.h"

namespace qlgui {

ProvinceNewsScreen::ProvinceNewsScreen(QWidget* parent)
        : NewsListScreen({.onMainHost = false,
                          .pageName = QStringLiteral("省市id"),
                          .pageNameWithTypeId = true,
                          .failureText = QStringLiteral("数据更新异常"),
                          .emptyText = QStringLiteral("该课程还没有课件"),
                          .timeWidth = 195,
                          .background = QStringLiteral("main_00.png")},
                         parent) {}

}  // namespace qlgui
