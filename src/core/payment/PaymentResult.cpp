#include "payment/PaymentResult.h"

namespace ql {

std::optional<PaymentResult> PaymentResult::fromUrl(std::string_view) { return std::nullopt; }
std::string PaymentResult::toUrl(std::string_view) const { return {}; }
bool PaymentResult::signatureValid(const RsaVerifyingKey&) const { return false; }
PaymentVerdict PaymentResult::check(const PaymentOrder&, const PaymentSettings&) const { return {}; }

}  // namespace ql
