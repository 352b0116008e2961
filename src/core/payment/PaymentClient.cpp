#include "payment/PaymentClient.h"

namespace ql {

PaymentClient::PaymentClient(PaymentSettings settings) : settings_(std::move(settings)) {}
HttpCallPtr PaymentClient::pay(const std::string&, const std::string&, Done, MainQueue&) const { return nullptr; }
PaymentHandoff PaymentClient::paySync(const std::string&, const std::string&) const { return {}; }

}  // namespace ql
