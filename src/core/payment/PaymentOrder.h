#pragma once
// The payment order string handed to the payment client, its signed form, and the address of the
// WAP payment page.
//
//   partner="P"&seller="P"&out_trade_no="N"&subject="N"&body="青岚网校，乐享学习"&total_fee="A"
//   &notify_url="http://<main>/API/qlmobile/AliSecurity/notify_url.php"
//
// (one line), and signed: that text + &sign="<Base64 signature, percent-encoded>"&sign_type="RSA".
//
// Usage:
//   auto settings = ql::PaymentSettings::current();
//   if (!settings.hasPartner()) { alert("提示", ql::kMissingPartnerMessage, "确定"); return; }
//   ql::PaymentOrder order{"20260101000042", "299"};
//   auto signedText = order.signedString(settings);   // nothing: stop silently
//   if (!signedText) return;
//   client.pay(*signedText, ql::kAppUrlScheme, ...);    // see PaymentClient.h

#include "payment/PaymentSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

inline constexpr const char* kPaymentBody = "青岚网校，乐享学习";

struct PaymentOrder {
    std::string orderNumber;   // "OrderNum" of the order; also the subject
    std::string amount;        // "MoneySum" as sent by the service, e.g. "299"

    // The payment order string, fields in their fixed order, every value in double quotes.
    std::string orderString(const PaymentSettings& settings) const;
    // The order string with its signature and sign type; nothing without a partner id, without a
    // usable merchant key, or when the key will not sign.
    std::optional<std::string> signedString(const PaymentSettings& settings) const;
    // "http://<main>/api/qlmobile/wappay2/alipayto.php?out_user=U&total_fee=A&out_trade_no=N&subject=N",
    // each value percent-encoded.
    std::string wapPaymentAddress(const PaymentSettings& settings, const std::string& userId) const;

    // Amounts compared as money: "299", "299.0" and "299.00" are the same; text that is not an
    // amount equals nothing.
    static bool sameAmount(std::string_view a, std::string_view b);
};

// One field of a quoted-field text (name="value"&name="value"...): the value without its quotes;
// nothing when the field is missing or given twice, or the text is not of that form.
std::optional<std::string> quotedField(std::string_view text, std::string_view name);
// Calls `visit(name, value)` for each field in order, with views into `text`, and says whether the
// whole text is of that form (a value holds no '"'); fields before a malformed one are visited.
// Collecting nothing, it suits the check of every payment result.
template <typename Visit>
bool forEachQuotedField(std::string_view text, Visit&& visit) {
    for (size_t i = 0; i < text.size();) {
        if (i > 0 && text[i++] != '&') return false;
        size_t equals = text.find("=\"", i);
        if (equals == std::string_view::npos || equals == i) return false;
        std::string_view name = text.substr(i, equals - i);
        if (name.find_first_of("&\"=") != std::string_view::npos) return false;
        size_t close = text.find('"', equals + 2);
        if (close == std::string_view::npos) return false;
        visit(name, text.substr(equals + 2, close - equals - 2));
        i = close + 1;
    }
    return true;
}
// All fields in order, as views into `text`; nothing when the text is not of that form.
using QuotedFields = std::vector<std::pair<std::string_view, std::string_view>>;
std::optional<QuotedFields> quotedFields(std::string_view text);

}  // namespace ql
