#pragma once
// What a screen asks of the app to open another feature's screen. The app implements it and sets
// it on the navigation stack; every screen on that stack, or on one presented over it, reaches it
// through Screen::navigator(). Screens never reach the app object itself.

#include "api/Records.h"

#include <vector>

namespace qlgui {

class Navigator {
public:
    virtual ~Navigator() = default;

    // Buy now and checkout: the order form for `courses`, the first one leading.
    virtual void orderCourses(const std::vector<ql::CourseDetails>& courses) = 0;
};

}  // namespace qlgui
