#include "payment/PaymentSettings.h"

namespace ql {

PaymentSettings PaymentSettings::fromConfig(const nlohmann::json&, const std::string& mainHost) {
    PaymentSettings s;
    s.mainHost = mainHost;
    return s;
}

PaymentSettings PaymentSettings::current() { return {}; }

}  // namespace ql
