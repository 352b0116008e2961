/*
 * Sets up a column news list titled 国考 that shows its cached pages first, with a 130-point time
 * column and the failure text 数据更新失败.
 */
#include "news/GuoKao.h"

namespace qlgui {

GuoKao::GuoKao(QWidget* parent)
        : NewsColumnList({.cacheFirst = true,
                          .pageName = QStringLiteral("国考"),
                          .pageNameWithTypeId = false,
                          .failureText = QStringLiteral("数据更新失败"),
                          .emptyText = {},
                          .timeWidth = 130,
                          .background = {}},
                         parent) {}

}  // namespace qlgui
