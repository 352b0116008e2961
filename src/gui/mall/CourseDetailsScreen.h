#pragma once
// One course of the mall: picture, title, number, lessons, prices, validity and its three HTML
// pages; from here the user keeps it as a favourite, puts it in the cart, buys it or calls the
// hotline.

#include "kit/NavBarScreen.h"

namespace qlgui {

class CourseDetailsScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit CourseDetailsScreen(const QString& netclassId, QWidget* parent = nullptr);

    QString netclassId() const { return netclassId_; }

private:
    QString netclassId_;
};

}  // namespace qlgui
