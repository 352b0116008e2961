#pragma once
// Paying an order through the payment client: the configuration checked, the signed payment
// string handed to the client, the client's confirmation page shown over the app, and the result
// that comes back through the app's URL handling, checked against the order being paid: "支付成功"
// only for a result the payment service signed for this very order and amount, "签名错误" for any
// other success, the client's own message otherwise. One payment runs at a time.

#include <QString>

class QWidget;

namespace qlgui::PaymentFlow {

// Pays order `orderNumber` of `amount` (its "MoneySum"), over `window`.
void payWithClient(QWidget* window, const QString& orderNumber, const QString& amount);

// The app was opened with `url`: a payment result is checked and said; true when it was one.
// The button of "支付成功" posts "QLPayPresentNDoneotification".
bool handleOpenedUrl(QWidget* window, const QString& url);

// The order being paid, or empty.
QString orderBeingPaid();

}  // namespace qlgui::PaymentFlow
