#pragma once
// The order being created and paid: it shows the submission's order number and amount, and pays it through the payment client or on the WAP payment page. When the
// payment of this very order has gone through, the payment-done screen comes over it; once it is
// paid, the pay button says so and pays no more.

#include "kit/NavBarScreen.h"
#include "kit/WaitingView.h"
#include "orders/Checkout.h"
#include "orders/OrderDraft.h"
#include "orders/OrderSubmission.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace qlgui {

class PictureButton;

class OrderSubmitScreen : public NavBarScreen {
    Q_OBJECT
public:
    // `orderParams` the order parameter string of the form; `courseNumbers` the courses it
    // orders, which leave the cart once the order exists.
    OrderSubmitScreen(ql::PaymentMethod method, const std::string& orderParams, std::vector<std::string> courseNumbers,
                      QWidget* parent = nullptr);

    const std::string& orderParams() const { return submission_->orderParams(); }
    // The order made, once the order service answered with one.
    bool hasOrder() const { return submission_->order().has_value(); }
    QString statusText() const;
    QString numberText() const;
    QString amountText() const;
    PictureButton* payButton() const { return pay_; }

    // The pay button.
    void pay();
    // The done button: back to the order form.
    void close();

private:
    // The order made, or nullptr while there is none.
    const ql::PaymentOrder* order() const { return submission_ && submission_->order() ? &*submission_->order() : nullptr; }
    void submitted(const std::optional<ql::PaymentOrder>& order);
    void refused();
    void paymentDone(const ql::Notification& notification);
    void showPaymentState();

    ql::PaymentMethod method_;
    std::unique_ptr<ql::OrderSubmission> submission_;
    std::shared_ptr<ql::Checkout::Handoff> handoff_;
    ql::ObserverToken checkoutListener_;
    QPointer<WaitingView> waiting_;
    QLabel* status_;
    QLabel* number_;
    QLabel* amount_;
    PictureButton* pay_;
    ql::ObserverToken paidObserver_;
};

}  // namespace qlgui
