/*
 * Builds each feature's screen on request and pushes it on the asking screen's navigation stack.
 * MyCourses builds nothing: it sends the main frame at the bottom of the presenting chain back to
 * its courses. A lesson file opens a player over the phone window instead of a stacked screen.
 */
#include "app/ScreenNavigator.h"

#include "account/LoginScreen.h"
#include "app/MainFrame.h"
#include "courses/LessonPlayer.h"
#include "download/DownloadManagerScreen.h"
#include "kit/NavigationStack.h"
#include "kit/PhoneWindow.h"
#include "kit/Screen.h"
#include "mall/CartScreen.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/FavouritesScreen.h"
#include "orders/OrderFormScreen.h"
#include "orders/OrderListScreen.h"

#include <QUrl>

namespace qlgui {

namespace {

void push(Screen* from, Screen* screen) {
    // With a null `from` or no stack, the screen has nowhere to go and is deleted later rather
    // than leaked.
    if (auto* stack = from ? from->navigationStack() : nullptr) stack->push(screen, true);
    else screen->deleteLater();
}

// The main frame at the root of the stack the screen's stack is presented over, if any.
MainFrame* mainFrameUnder(Screen* from) {
    // For example, with a screen on a login stack presented over the main stack, the loop ends at
    // the main stack. Its root is cast to MainFrame, which gives null for any other kind of root.
    NavigationStack* stack = from ? from->navigationStack() : nullptr;
    while (stack && stack->presentingStack()) stack = stack->presentingStack();
    return stack ? qobject_cast<MainFrame*>(stack->rootScreen()) : nullptr;
}

}  // namespace

void ScreenNavigator::open(Screen* from, Place place) {
    switch (place) {
    case Place::Cart: return push(from, new CartScreen());
    case Place::Orders: return push(from, new OrderListScreen());
    case Place::Favourites: return push(from, new FavouritesScreen());
    case Place::Downloads: return push(from, new DownloadManagerScreen());
    case Place::MyCourses:
        // No main frame under `from` means nothing happens.
        if (auto* main = mainFrameUnder(from)) main->returnToMyCourses();
        return;
    }
}

void ScreenNavigator::presentLogin(Screen* from) {
    // Without a stack no login screen is built.
    if (auto* stack = from ? from->navigationStack() : nullptr) stack->present(new LoginScreen(), true);
}

void ScreenNavigator::openCourseDetails(Screen* from, const QString& courseNumber) {
    push(from, new CourseDetailsScreen(courseNumber));
}

void ScreenNavigator::orderCourses(Screen* from, const std::vector<ql::CourseDetails>& courses) {
    // An empty list opens no order form.
    if (!courses.empty()) push(from, new OrderFormScreen(courses));
}

void ScreenNavigator::playLessonFile(Screen* from, const std::filesystem::path& file, const QString& title) {
    // Only a screen whose window is a PhoneWindow gets a player; it is parented to the window,
    // which owns it.
    if (auto* phone = from ? qobject_cast<PhoneWindow*>(from->window()) : nullptr)
        new LessonPlayer(phone, QUrl::fromLocalFile(QString::fromStdString(file.string())), title);
}

}  // namespace qlgui
