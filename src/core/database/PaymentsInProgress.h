#pragma once
// The orders the logged-in user has handed to the payment client and not yet seen paid, kept in
// the user's database: the payment client may send its result back after the app was closed
// (or to a client started only to take it), and that result is checked against the order it
// pays. Rows belong to the user id they were made for ("True_userid").
//
//   CREATE TABLE payment_in_progress (userid text, out_trade_no text, total_fee text,
//                                     started integer, PRIMARY KEY (userid, out_trade_no))
//
// Made on first use, so that a database copied before it existed gains it.

#include "payment/PaymentOrder.h"

#include <optional>
#include <string>

namespace ql::PaymentsInProgress {

// Keeps `order` for the logged-in user (replacing an earlier row of the same order); false when
// nobody is logged in or the database cannot be written.
bool add(const PaymentOrder& order);
// The logged-in user's order of that number, if it is being paid.
std::optional<PaymentOrder> find(const std::string& orderNumber);
void remove(const std::string& orderNumber);

}  // namespace ql::PaymentsInProgress
