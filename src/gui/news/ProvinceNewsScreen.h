#pragma once
// The list of a province's news (by the province's type id), always from the content host, on
// the school's background picture; a province without articles says so.

#include "news/NewsListScreen.h"

namespace qlgui {

class ProvinceNewsScreen : public NewsListScreen {
    Q_OBJECT
public:
    explicit ProvinceNewsScreen(QWidget* parent = nullptr);
};

}  // namespace qlgui
