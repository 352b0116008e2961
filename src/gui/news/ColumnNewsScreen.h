#pragma once
// The list of a fixed news category (国考, 行测, 申论, 面试 or 时政, by its type id). Its pages are
// asked of the main host; a page the response cache holds shows at once and is then replaced by
// the fresh copy from the content host.

#include "news/NewsListScreen.h"

namespace qlgui {

class ColumnNewsScreen : public NewsListScreen {
    Q_OBJECT
public:
    explicit ColumnNewsScreen(QWidget* parent = nullptr);
};

}  // namespace qlgui
