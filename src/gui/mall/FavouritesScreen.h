#pragma once
// The favourite courses. Pulling the list down reads the favourites again after two seconds.

#include "mall/StoredCoursesScreen.h"

#include <QPointer>
#include <QTimer>

namespace qlgui {

class PullToRefresh;

class FavouritesScreen : public StoredCoursesScreen {
    Q_OBJECT
public:
    static constexpr int kRefreshDelayMs = 2000;

    explicit FavouritesScreen(QWidget* parent = nullptr);

    PullToRefresh* pullToRefresh() const { return pull_; }

private:
    PullToRefresh* pull_;
    QTimer refreshDelay_;
};

}  // namespace qlgui
