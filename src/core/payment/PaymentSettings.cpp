/*
 * Reads the payment settings from the configuration's "payment" object and caches them per
 * configuration. current() builds a fingerprint from the main host and the payment object, and
 * calls fromConfig() again only when that text changes.
 */
#include "payment/PaymentSettings.h"

#include "platform/AppConfig.h"

#include <mutex>

namespace ql {

namespace {

std::string text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    // Missing keys and non-string values both read as empty.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

PaymentSettings PaymentSettings::fromConfig(const nlohmann::json& extra, const std::string& mainHost) {
    PaymentSettings s;
    s.mainHost = mainHost;
    // The notify URL depends only on the main host, so it is set even when there is no payment
    // object.
    s.notifyUrl = "http://" + mainHost + kNotifyPath;
    auto payment = extra.is_object() ? extra.find("payment") : extra.end();
    if (!extra.is_object() || payment == extra.end() || !payment->is_object()) return s;
    s.partner = text(*payment, "partner");
    if (auto key = text(*payment, "merchantKey"); !key.empty()) s.merchantKey = RsaSigningKey::fromPkcs8Base64(key);
    if (auto key = text(*payment, "serviceKey"); !key.empty()) s.serviceKey = RsaVerifyingKey::fromSpkiBase64(key);
    s.clientAddress = text(*payment, "clientAddress");
    while (!s.clientAddress.empty() && s.clientAddress.back() == '/') s.clientAddress.pop_back();
    s.installAddress = text(*payment, "installAddress");
    return s;
}

PaymentSettings PaymentSettings::current() {
    // Reading the keys costs more than a pay button should; keep the last result while the
    // configuration's payment values and main host stay the same.
    static std::mutex mutex;
    static std::string cachedFor;
    static PaymentSettings cached;
    const AppConfig& config = AppConfig::current();
    std::string fingerprint = config.hosts.main + "\n" + config.extra.value("payment", nlohmann::json()).dump();
    // The mutex covers comparing and replacing the static cache, which calls from several threads
    // would otherwise race on.
    std::lock_guard lock(mutex);
    if (fingerprint != cachedFor) {
        cached = fromConfig(config.extra, config.hosts.main);
        cachedFor = std::move(fingerprint);
    }
    // Returns a copy; the parsed keys are held by shared pointers, so copies share them without
    // parsing again.
    return cached;
}

}  // namespace ql
