/*
 * The search bar's requests go to search. There the typed text is classified: a course number
 * pushes that course's details, any other kind of search pushes a keyword list, and no search does
 * nothing. Editing begins again each time the screen appears.
 */
#include "mall/CourseSearchScreen.h"

#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/SearchBar.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseListScreen.h"
#include "mall/CourseSearch.h"

namespace qlgui {

CourseSearchScreen::CourseSearchScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("课程搜索"), QString(), std::nullopt, parent),
      bar_(new SearchBar(QStringLiteral("课程名称、老师或5位课程编号"), this)) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("CourseSearchScreen");
    backButton()->setPictures("back_market.png", "back_highlit.png");
    connect(bar_, &SearchBar::searchRequested, this, &CourseSearchScreen::search);
}

void CourseSearchScreen::viewDidAppear() {
    NavBarScreen::viewDidAppear();
    // The keyboard comes up on every appearance, including a return from a result.
    bar_->beginEditing();
}

void CourseSearchScreen::search(const QString& typed) {
    const auto wanted = ql::CourseSearch::of(typed.toStdString());
    auto* stack = navigationStack();
    // With no navigation stack or nothing to search for, nothing happens.
    if (!stack || wanted.kind == ql::CourseSearch::Kind::None) return;
    const QString text = QString::fromStdString(wanted.text);
    // The text is taken from the classification, not the raw input.
    if (wanted.kind == ql::CourseSearch::Kind::CourseNumber) stack->push(new CourseDetailsScreen(text), true);
    else stack->push(CourseListScreen::ofKeyword(wanted.text), true);
}

// The bar alone takes the top of the screen.
void CourseSearchScreen::resizeEvent(QResizeEvent*) { bar_->setGeometry(0, 0, width(), SearchBar::kHeight); }

}  // namespace qlgui
