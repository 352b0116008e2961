#pragma once
// The cart: the courses put in it, their total in whole units and the way to checkout, which
// opens the order form for every course of the cart in cart order.

#include "mall/StoredCoursesScreen.h"

namespace qlgui {

class AmountBar;

class CartScreen : public StoredCoursesScreen {
    Q_OBJECT
public:
    explicit CartScreen(QWidget* parent = nullptr);

    void checkout();
    // The checkout bar, while the cart has courses.
    AmountBar* checkoutBar() const;

protected:
    void listChanged() override;
    QRect listRect() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AmountBar* bar_;
};

}  // namespace qlgui
