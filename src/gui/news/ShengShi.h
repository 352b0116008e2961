#pragma once
// The list of a province's news (by the province's type id), always from the content host, on
// the school's background picture; a province without articles says so.

#include "news/NewsColumnList.h"

namespace qlgui {

class ShengShi : public NewsColumnList {
    Q_OBJECT
public:
    explicit ShengShi(QWidget* parent = nullptr);
};

}  // namespace qlgui
