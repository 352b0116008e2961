#pragma once
// The screens' side of paying through the payment client: the hand-off asked of the checkout,
// the payment client's confirmation page presented over the screen that paid, the alerts for a
// client that is missing and for a result that comes back. "支付成功" only for a result the
// checkout verified for the order it names; its button posts "QLPayPresentNDoneotification" with
// that order's number ("orderNumber" in the user info). A new result's alert replaces the one
// showing. No payment state lives here: the checkout owns it.

#include "orders/Checkout.h"

#include <QString>

#include <memory>

class QWidget;

namespace qlgui {

class Screen;

namespace PaymentFlow {

// Pays `order` for `screen`: nothing when the order is paid or a hand-off of it is under way.
// The hand-off (and with it the page) ends when the screen lets go of it.
std::shared_ptr<ql::Checkout::Handoff> payWithClient(Screen* screen, const ql::PaymentOrder& order);

// A payment result came back, through the app's address or the page of `from`: checked by the
// checkout and said over `window`. False when `url` is no payment result.
bool showResult(QWidget* window, const QString& url, ql::Checkout::Handoff* from = nullptr);

}  // namespace PaymentFlow

}  // namespace qlgui
