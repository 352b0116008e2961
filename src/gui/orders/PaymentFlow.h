#pragma once
// Paying an order through the payment client: the checks of the configuration, the signed
// payment string handed to the client, the client's confirmation page shown in a web page view,
// and the result that comes back through the app's URL handling, checked against the order being
// paid ("支付成功" / "签名错误" / the client's own message). One payment runs at a time.

#include <QString>

class QWidget;

namespace qlgui {

namespace PaymentFlow {

// Pays order `orderNumber` of `amount` (its "MoneySum"), over `window`.
void payWithClient(QWidget* window, const QString& orderNumber, const QString& amount);

}  // namespace PaymentFlow

}  // namespace qlgui
