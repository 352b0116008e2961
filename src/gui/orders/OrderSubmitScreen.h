#pragma once
// The order being created and paid: it sends the order to the order service, shows its number
// and amount, and pays it through the payment client or on the WAP payment page. When the
// payment has gone through, the payment-done screen comes over it.

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "kit/NavBarScreen.h"
#include "kit/WaitingView.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QLabel;

namespace qlgui {

class PictureButton;

class OrderSubmitScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    // `paymentType` "client" or "wap"; `orderParams` the order parameter string of the form.
    OrderSubmitScreen(const QString& paymentType, const std::string& orderParams, QWidget* parent = nullptr);
    ~OrderSubmitScreen() override;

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Order {
        QString number, amount;
    };
    void refused();
    void paymentDone();

    QString paymentType_;
    std::string orderParams_;
    std::optional<Order> order_;
    std::shared_ptr<ql::ApiRequest> request_;
    QPointer<WaitingView> waiting_;
    QLabel* status_;
    QLabel* number_;
    QLabel* amount_;
    PictureButton* pay_;
    ql::ObserverToken paidObserver_;
};

}  // namespace qlgui
