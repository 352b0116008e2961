/*
 * Sets up a news list screen titled 国考 whose pages come from the main host, with a 130-point time
 * column and the failure text 数据更新失败.
 */
#include "news/ColumnNewsScreen.h"

namespace qlgui {

ColumnNewsScreen::ColumnNewsScreen(QWidget* parent)
        : NewsListScreen({.onMainHost = true,
                          .pageName = QStringLiteral("国考"),
                          .pageNameWithTypeId = false,
                          .failureText = QStringLiteral("数据更新失败"),
                          .emptyText = {},
                          .timeWidth = 130,
                          .background = {}},
                         parent) {}

}  // namespace qlgui
