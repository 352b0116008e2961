#pragma once
// The payment result that the payment client returns by opening the app's URL, and its check
// against the order being paid.
//
// Result URL layout (every value percent-encoded: letters and digits stay, every other byte %XX):
//
//   QLWXSchemes://safepay/?resultStatus=9000&memo=<message>&result=<result text>&sign=<Base64>&sign_type=RSA
//
// - resultStatus: decimal status code (9000 paid, 6001 cancelled, 4000 refused, 6002 network, ...);
// - memo: the status message in UTF-8, shown to the user for statuses other than 9000;
// - result: for 9000 the payment order string that was paid, followed by &success="true" (the
//   quoted-field form of PaymentOrder.h); may be empty for other statuses;
// - sign: Base64 of the payment service's RSA signature (SHA-1, PKCS #1 v1.5) of the UTF-8 result
//   text; sign_type "RSA". Both absent when there is no result text.
// Keys appear at most once; unknown keys are ignored. A key given twice, a "%" without two hex
// digits, a value that is not UTF-8, a missing or non-numeric resultStatus, or a sign_type other
// than "RSA" beside a sign make the result unreadable (4006). The host must be "safepay" (any case); the
// scheme is not looked at.
//
// Usage (the app's handleOpenURL):
//   auto result = ql::PaymentResult::fromUrl(url);
//   if (!result) return true;                                   // not a payment result
//   auto verdict = result->check(orderBeingPaid, ql::PaymentSettings::current());
//   alert("提示", verdict.message, "确定");                      // "支付成功" when verdict.paid()

#include "payment/PaymentOrder.h"
#include "payment/PaymentSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace ql {

inline constexpr int kStatusPaid = 9000;
inline constexpr int kStatusCancelled = 6001;
inline constexpr int kStatusNetworkError = 6002;
inline constexpr int kStatusRefused = 4000;
inline constexpr int kStatusUnreadable = 4006;
inline constexpr const char* kUnreadableMessage = "订单支付失败";
inline constexpr const char* kPaidMessage = "支付成功";
inline constexpr const char* kBadSignatureMessage = "签名错误";
inline constexpr const char* kCancelledMessage = "用户中途取消";
inline constexpr const char* kNetworkErrorMessage = "网络连接出错";

struct PaymentVerdict {
    enum class Outcome {
        Paid,          // 9000, signed by the payment service, for this order and amount
        BadSignature,  // 9000 but the signature fails, or the result is for another order/amount
        NotPaid,       // any other status: cancelled, refused, unreadable
    };
    Outcome outcome = Outcome::NotPaid;
    int status = 0;
    std::string message;   // what the alert says: "支付成功", "签名错误" or the result's memo

    bool paid() const { return outcome == Outcome::Paid; }
};

struct PaymentResult {
    int status = kStatusUnreadable;
    std::string memo;
    std::string resultText;
    std::string signature;   // Base64 (already percent-decoded)

    // Nothing for a URL whose host is not "safepay"; status 4006 "订单支付失败" for one that is,
    // but whose query cannot be read.
    static std::optional<PaymentResult> fromUrl(std::string_view url);
    // The order number the result text names (out_trade_no), when it names exactly one.
    std::optional<std::string> orderNumber() const;
    // The URL of this result under `scheme` ("QLWXSchemes"), laid out as above.
    std::string toUrl(std::string_view scheme) const;

    // True when `signature` is the payment service's signature of `resultText`.
    bool signatureValid(const RsaVerifyingKey& serviceKey) const;
    // The verdict for `beingPaid`: Paid only for status 9000, a valid signature with the
    // configured payment-service key, and a result text that says success="true", names our
    // partner and gives out_trade_no and total_fee equal to the order's number and amount, each
    // field once. Without a service key nothing verifies ("签名错误").
    PaymentVerdict check(const PaymentOrder& beingPaid, const PaymentSettings& settings) const;
};

}  // namespace ql
