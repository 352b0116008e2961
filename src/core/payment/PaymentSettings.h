#pragma once
// The payment values of the client configuration, under the key "payment" of the configuration
// file (kept in AppConfig::extra):
//
//   "payment": {
//     "partner":        "<the merchant's 16-digit partner id; also the seller id>",
//     "merchantKey":    "<the merchant's RSA private key, PKCS#8 as Base64 in one line>",
//     "serviceKey":     "<the payment service's RSA public key, X.509 SubjectPublicKeyInfo as
//                        Base64, spaces and line breaks allowed>",
//     "clientAddress":  "<http address of the payment client, e.g. http://127.0.0.1:8701/payclient>",
//     "installAddress": "<the page that offers the payment client for installing>"
//   }
//
// `qinglan-service --write-config` writes all of them for its own demo keys. Without them there is
// no partner id (the pay button says so) and no signature can be made.

#include "payment/PaymentSignature.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ql {

// The school's payment addresses on the main host: where the payment service notifies it, and the
// WAP payment page.
inline constexpr const char* kNotifyPath = "/API/qlmobile/AliSecurity/notify_url.php";
inline constexpr const char* kWapPaymentPath = "/api/qlmobile/wappay2/alipayto.php";

struct PaymentSettings {
    std::string partner;                                  // empty: not configured
    std::shared_ptr<const RsaSigningKey> merchantKey;     // null: missing or unreadable
    std::shared_ptr<const RsaVerifyingKey> serviceKey;    // null: missing or unreadable
    std::string clientAddress;
    std::string installAddress;
    std::string notifyUrl;   // "http://<main host>/API/qlmobile/AliSecurity/notify_url.php"
    std::string mainHost;    // "host:port" of the main host, for the WAP payment page

    // From a configuration's "payment" object and main host. Reads (and parses) the keys.
    static PaymentSettings fromConfig(const nlohmann::json& extra, const std::string& mainHost);
    // From AppConfig::current(); cheap after the first call for the same configuration.
    static PaymentSettings current();

    bool hasPartner() const { return !partner.empty(); }
};

// What the pay buttons say when no partner (or seller) id is configured: title "提示", this
// message, button "确定".
inline constexpr const char* kMissingPartnerMessage = "缺少partner或者seller。";

}  // namespace ql
