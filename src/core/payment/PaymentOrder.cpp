#include "payment/PaymentOrder.h"

namespace ql {

std::string PaymentOrder::orderString(const PaymentSettings&) const { return {}; }
std::optional<std::string> PaymentOrder::signedString(const PaymentSettings&) const { return std::nullopt; }
std::string PaymentOrder::wapPaymentAddress(const PaymentSettings&, const std::string&) const { return {}; }
bool PaymentOrder::sameAmount(std::string_view a, std::string_view b) { return a == b; }
std::optional<std::string> quotedField(std::string_view, std::string_view) { return std::nullopt; }
std::optional<std::vector<std::pair<std::string, std::string>>> quotedFields(std::string_view) { return std::nullopt; }

}  // namespace ql
