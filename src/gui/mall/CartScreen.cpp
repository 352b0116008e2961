/*
 * Builds on the stored-courses list over the cart store and adds a checkout bar pinned to the
 * bottom that shows the store's total. listChanged keeps the bar's amount and visibility in step
 * with the store and lays out again. checkout hands the store's courses to the navigator.
 */
#include "mall/CartScreen.h"

#include "kit/AmountBar.h"
#include "kit/Navigator.h"

namespace qlgui {

CartScreen::CartScreen(QWidget* parent)
    : StoredCoursesScreen({QStringLiteral("购物车"), QStringLiteral("您当前的购物车为空"), 77, {"list_bg.png", "cart_bg.png"}},
                          ql::StoredCourses::cart(), parent),
      bar_(new AmountBar(QStringLiteral("总金额："), QStringLiteral("去结算"), this)) {
    setObjectName("CartScreen");
    setPageName(QStringLiteral("购物车"));
    connect(bar_, &AmountBar::actionTriggered, this, &CartScreen::checkout);
    // Sets the first amount and hides the bar for an empty cart.
    listChanged();
}

// Null while the cart is empty, when the bar is hidden.
AmountBar* CartScreen::checkoutBar() const { return courses().empty() ? nullptr : bar_; }

QRect CartScreen::listRect() const {
    // While courses exist, the list ends AmountBar::kHeight above the bottom so the bar does not
    // cover its last row.
    return courses().empty() ? rect() : rect().adjusted(0, 0, 0, -AmountBar::kHeight);
}

void CartScreen::listChanged() {
    bar_->setAmount(AmountBar::amountText(store_.total()));
    bar_->setVisible(!courses().empty());
    // Runs the layout now, with no event, so the list's rect follows the bar's new visibility.
    resizeEvent(nullptr);
}

void CartScreen::resizeEvent(QResizeEvent* event) {
    StoredCoursesScreen::resizeEvent(event);
    bar_->setGeometry(0, height() - AmountBar::kHeight, width(), AmountBar::kHeight);
}

void CartScreen::checkout() {
    const auto records = store_.courses();
    if (records.empty()) return;
    if (auto* to = navigator()) to->orderCourses(this, records);
}

}  // namespace qlgui
