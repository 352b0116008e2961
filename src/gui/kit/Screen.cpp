#include "kit/Screen.h"

#include "kit/NavigationStack.h"
#include "kit/Pictures.h"
#include "platform/Analytics.h"

#include <QPainter>

namespace qlgui {

Screen::Screen(QWidget* parent) : QWidget(parent) {}

Screen::~Screen() {
    // Items lent to the navigation bar are not children of the screen at that moment.
    for (QWidget* item : {left_.data(), right_.data()})
        if (item && item->parentWidget() != this) delete item;
}

NavigationStack* Screen::navigationStack() const {
    if (stack_) return stack_;
    // A screen shown inside another one (a section of the main frame, a column list over the
    // news home) pushes on the stack of the screen that holds it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* holder = qobject_cast<Screen*>(w); holder && holder->stack_) return holder->stack_;
    return nullptr;
}

Navigator* Screen::navigator() const {
    NavigationStack* stack = navigationStack();
    return stack ? stack->navigator() : nullptr;
}

void Screen::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    emit navigationItemsChanged();
}

void Screen::adoptItem(QWidget* item) {
    if (!item) return;
    item->hide();
    item->setParent(this);
}

void Screen::setLeftItem(QWidget* item) {
    if (left_ == item) return;
    adoptItem(left_);
    left_ = item;
    adoptItem(item);
    emit navigationItemsChanged();
}

void Screen::setRightItem(QWidget* item) {
    if (right_ == item) return;
    adoptItem(right_);
    right_ = item;
    adoptItem(item);
    emit navigationItemsChanged();
}

void Screen::setHidesBackButton(bool hides) {
    if (hidesBackButton_ == hides) return;
    hidesBackButton_ = hides;
    emit navigationItemsChanged();
}

void Screen::setBackgroundPicture(const QString& name) {
    if (background_ == name) return;
    background_ = name;
    update();
}

void Screen::paintEvent(QPaintEvent*) {
    if (background_.isEmpty()) return;
    QPainter p(this);
    p.drawPixmap(0, 0, Pictures::scaled(background_, size()));
}

void Screen::viewDidAppear() {
    if (!pageName_.isEmpty()) ql::Analytics::beginLogPageView(pageName_.toStdString());
}

void Screen::viewWillDisappear() {
    if (!pageName_.isEmpty()) ql::Analytics::endLogPageView(pageName_.toStdString());
}

}  // namespace qlgui
