/*
 * Builds the quoted-field order text, its RSA-signed form and the WAP page address from a
 * PaymentOrder and PaymentSettings. It also compares amounts and reads quoted fields.
 * signedString() signs exactly the text orderString() gives, then appends the percent-encoded
 * signature. The field readers rely on forEachQuotedField from the header.
 */
#include "payment/PaymentOrder.h"

#include <cctype>

namespace ql {

namespace {

void appendField(std::string& out, std::string_view name, std::string_view value) {
    // The '&' goes before every field but the first, so the text never starts or ends with one;
    // values are placed between the quotes unchanged.
    if (!out.empty()) out += '&';
    out.append(name).append("=\"").append(value).append("\"");
}

// "0299.50" -> ("299", "5"); nothing when the text is not digits with at most one point.
std::optional<std::pair<std::string, std::string>> amountParts(std::string_view text) {
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    auto digits = [](std::string_view s) {
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    // Rejects an empty whole part (".5"), a point with no fraction ("299."), signs and a second
    // point, since everything after the first point must be digits.
    if (whole.empty() || !digits(whole) || !digits(fraction) || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    // "0299.50" becomes ("299", "5"); "0" and "0.00" both become ("0", "").
    return std::make_pair(std::string(whole), std::string(fraction));
}

}  // namespace

std::string PaymentOrder::orderString(const PaymentSettings& settings) const {
    std::string out;
    appendField(out, "partner", settings.partner);
    // The seller field repeats the partner id.
    appendField(out, "seller", settings.partner);
    appendField(out, "out_trade_no", orderNumber);
    appendField(out, "subject", orderNumber);
    appendField(out, "body", kPaymentBody);
    appendField(out, "total_fee", amount);
    appendField(out, "notify_url", settings.notifyUrl);
    return out;
}

std::optional<std::string> PaymentOrder::signedString(const PaymentSettings& settings) const {
    if (!settings.hasPartner() || !settings.merchantKey) return std::nullopt;
    std::string text = orderString(settings);
    auto signature = settings.merchantKey->sign(text);
    // A key that will not sign gives nothing rather than an unsigned string.
    if (!signature) return std::nullopt;
    appendField(text, "sign", percentEncodeAll(*signature));
    appendField(text, "sign_type", "RSA");
    return text;
}

std::string PaymentOrder::wapPaymentAddress(const PaymentSettings& settings, const std::string& userId) const {
    return "http://" + settings.mainHost + kWapPaymentPath + "?out_user=" + percentEncodeAll(userId) +
           "&total_fee=" + percentEncodeAll(amount) + "&out_trade_no=" + percentEncodeAll(orderNumber) +
           "&subject=" + percentEncodeAll(orderNumber);
}

bool PaymentOrder::sameAmount(std::string_view a, std::string_view b) {
    auto x = amountParts(a), y = amountParts(b);
    // If either side is unreadable the amounts are unequal, so "abc" never equals "abc".
    return x && y && *x == *y;
}

std::optional<QuotedFields> quotedFields(std::string_view text) {
    QuotedFields fields;
    if (!forEachQuotedField(text, [&fields](std::string_view name, std::string_view value) { fields.emplace_back(name, value); }))
        return std::nullopt;
    return fields;
}

std::optional<std::string> quotedField(std::string_view text, std::string_view name) {
    std::optional<std::string_view> found;
    bool twice = false;
    bool readable = forEachQuotedField(text, [&](std::string_view key, std::string_view value) {
        if (key != name) return;
        twice = twice || found.has_value();  // a field given twice means nothing certain
        found = value;
    });
    // Unreadable text, a duplicate field or an absent field all give nothing.
    if (!readable || twice || !found) return std::nullopt;
    return std::string(*found);
}

}  // namespace ql
