/*
 * Shows the favourites over the stored-courses list and adds pull-to-refresh. A pull starts a
 * single-shot timer; when it fires, the rows are reloaded and the pull indicator is ended.
 */
#include "mall/FavouritesScreen.h"

#include "kit/ListView.h"
#include "kit/PullToRefresh.h"

namespace qlgui {

namespace {

PullToRefreshOptions refreshLook() {
    PullToRefreshOptions options;
    options.loadingText = QStringLiteral("加载中..");
    // The list must be pulled 52 points to ask for a refresh.
    options.threshold = 52;
    return options;
}

}  // namespace

FavouritesScreen::FavouritesScreen(QWidget* parent)
    : StoredCoursesScreen({QStringLiteral("我的收藏"), QStringLiteral("您的收藏夹为空"), 70, {"list_bg.png"}},
                          ql::StoredCourses::favourites(), parent),
      pull_(new PullToRefresh(listView(), refreshLook())) {
    setObjectName("FavouritesScreen");
    setPageName(QStringLiteral("我的收藏"));
    refreshDelay_.setSingleShot(true);
    refreshDelay_.setInterval(kRefreshDelayMs);
    // A pull while the timer runs restarts it, so the reload comes two seconds after the last
    // pull.
    connect(pull_, &PullToRefresh::refreshRequested, &refreshDelay_, qOverload<>(&QTimer::start));
    // The rows follow what was read: a favourite removed elsewhere goes away here too.
    connect(&refreshDelay_, &QTimer::timeout, this, [this] {
        reload();
        pull_->finishRefreshing();
    });
}

}  // namespace qlgui
