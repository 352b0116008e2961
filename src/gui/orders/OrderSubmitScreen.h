#pragma once
// The order being created and paid: it sends the order to the order service, shows its number
// and amount, and pays it through the payment client or on the WAP payment page. When the
// payment of this very order has gone through, the payment-done screen comes over it; once it is
// paid, the pay button says so and pays no more.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/ScreenRequest.h"
#include "kit/WaitingView.h"
#include "orders/Checkout.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace qlgui {

class PictureButton;

class OrderSubmitScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    // `paymentType` "client" or "wap"; `orderParams` the order parameter string of the form;
    // `courseNumbers` the courses it orders, which leave the cart once the order exists.
    OrderSubmitScreen(const QString& paymentType, const std::string& orderParams, std::vector<std::string> courseNumbers,
                      QWidget* parent = nullptr);

    const std::string& orderParams() const { return orderParams_; }
    // The order made, once the order service answered with one.
    bool hasOrder() const { return order_.has_value(); }
    QString statusText() const;
    QString numberText() const;
    QString amountText() const;
    PictureButton* payButton() const { return pay_; }

    // The pay button.
    void pay();
    // The done button: back to the order form.
    void close();

    void getArrayOrdernum(const ql::RecordList& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

private:
    void refused();
    void paymentDone(const ql::Notification& notification);
    void showPaymentState();

    QString paymentType_;
    std::string orderParams_;
    std::vector<std::string> courseNumbers_;
    std::optional<ql::PaymentOrder> order_;
    std::shared_ptr<ql::Checkout::Handoff> handoff_;
    ql::ObserverToken checkoutListener_;
    ScreenRequest request_;
    QPointer<WaitingView> waiting_;
    QLabel* status_;
    QLabel* number_;
    QLabel* amount_;
    PictureButton* pay_;
    ql::ObserverToken paidObserver_;
};

}  // namespace qlgui
