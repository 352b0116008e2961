#pragma once
// What a screen asks of the app to open another feature's screen. The app implements it and sets
// it on the navigation stack; every screen on that stack, or on one presented over it, reaches it
// through Screen::navigator(). Screens never reach the app object itself, and a feature never
// includes another feature's screens: they name where to go, the navigator builds the screen.
//
// `from` is the screen asking: what opens goes on its navigation stack.

#include "api/Records.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace qlgui {

class Screen;

class Navigator {
public:
    // The places of the user's own corner, pushed over the screen asking; my courses is a tab of
    // the main frame, shown with everything over it gone.
    enum class Place { Cart, Orders, Favourites, Downloads, MyCourses };

    virtual ~Navigator() = default;

    virtual void open(Screen* from, Place place) = 0;
    // The login screen, presented over everything; it goes away on a login or 返回.
    virtual void presentLogin(Screen* from) = 0;
    virtual void openCourseDetails(Screen* from, const QString& courseNumber) = 0;
    // Buy now and checkout: the order form for `courses`, the first one leading.
    virtual void orderCourses(Screen* from, const std::vector<ql::CourseDetails>& courses) = 0;
    // A downloaded lesson, played from its file over the whole window.
    virtual void playLessonFile(Screen* from, const std::filesystem::path& file, const QString& title) = 0;
};

}  // namespace qlgui
