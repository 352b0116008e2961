#pragma once
// A paid order: its number and amount, the way to the bought courses, and the way back.

#include "kit/NavBarScreen.h"
#include "payment/PaymentOrder.h"

#include <string>

class QLabel;

namespace qlgui {

class PictureButton;

class PaymentDoneScreen : public NavBarScreen {
    Q_OBJECT
public:
    // `orderParams` is the order parameter string `order` was made with.
    PaymentDoneScreen(const std::string& orderParams, const ql::PaymentOrder& order, QWidget* parent = nullptr);

    QString numberText() const;
    QString amountText() const;
    // "去我的课程": the main frame closes what is over it and shows my courses.
    void openMyCourses();
    // "继续购物" and the done button.
    void close();

private:
    std::string orderParams_;
    QLabel* number_;
    QLabel* amount_;
};

}  // namespace qlgui
