#pragma once
// The mall's search: a five-digit course number opens that course at once, any other text lists
// the courses it finds.

#include "kit/NavBarScreen.h"

namespace qlgui {

class SearchBar;

class CourseSearchScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit CourseSearchScreen(QWidget* parent = nullptr);

    SearchBar* searchBar() const { return bar_; }
    // What the keyboard's search key does with `typed`.
    void search(const QString& typed);

    void viewDidAppear() override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    SearchBar* bar_;
};

}  // namespace qlgui
