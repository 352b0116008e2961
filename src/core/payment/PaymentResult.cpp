/*
 * Parses the result URL that the payment client opens, rebuilds such URLs, and judges a result
 * against the order being paid. fromUrl() reads only the five known query keys and decodes each
 * strictly. It turns any malformed part into a status 4006 result instead of failing, and toUrl()
 * writes the same layout back. check() trusts status 9000 only when the signed result text names
 * this order, amount and partner with success="true", and its RSA signature verifies.
 */
#include "payment/PaymentResult.h"

#include "protocol/Envelope.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace ql {

namespace {

PaymentResult unreadable() {
    PaymentResult r;
    r.status = kStatusUnreadable;
    r.memo = kUnreadableMessage;
    return r;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Bytes are cast to unsigned char before tolower, because its argument must be
               // representable as one.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The host of "scheme://host/path?query"; nothing without "://".
std::optional<std::string_view> hostOf(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return std::nullopt;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::optional<PaymentResult> PaymentResult::fromUrl(std::string_view url) {
    auto host = hostOf(url);
    // A URL for any other host is not a payment result at all, so the caller can treat it as
    // something else.
    if (!host || !equalsIgnoringCase(*host, "safepay")) return std::nullopt;
    size_t question = url.find('?');
    // A safepay URL without a query is a payment result that cannot be read.
    if (question == std::string_view::npos) return unreadable();
    std::string_view query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));

    static const char* const kKeys[] = {"resultStatus", "memo", "result", "sign", "sign_type"};
    std::map<std::string, std::string, std::less<>> values;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty items, as from "&&" or a trailing '&', are skipped.
        if (item.empty()) continue;
        size_t equals = item.find('=');
        // Even an unknown key needs '=' for the query to be readable.
        if (equals == std::string_view::npos) return unreadable();
        std::string_view key = item.substr(0, equals);
        // Unknown keys are skipped before decoding, so their values are never checked.
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) continue;
        auto value = percentDecodeStrict(item.substr(equals + 1));
        // A bad escape, non-UTF-8 bytes, or a second occurrence of a known key (emplace then
        // reports no insert) makes the whole result unreadable.
        if (!value || !Envelope::isValidUtf8(*value) || !values.emplace(std::string(key), std::move(*value)).second)
            return unreadable();
    }

    PaymentResult result;
    auto status = values.find("resultStatus");
    if (status == values.end()) return unreadable();
    const std::string& digits = status->second;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result.status);
    // from_chars must consume every character: "9000" gives 9000, while "9000x" and "" are
    // unreadable.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return unreadable();
    // operator[] gives an empty string for keys that were absent.
    result.memo = values["memo"];
    result.resultText = values["result"];
    result.signature = values["sign"];
    // A sign without sign_type RSA is unreadable; when there is no sign, sign_type is not checked.
    if (!result.signature.empty() && values["sign_type"] != "RSA") return unreadable();
    return result;
}

std::string PaymentResult::toUrl(std::string_view scheme) const {
    std::string url = std::string(scheme) + "://safepay/?resultStatus=" + std::to_string(status) +
                      "&memo=" + percentEncodeAll(memo) + "&result=" + percentEncodeAll(resultText);
    // sign and sign_type are written only when there is a signature, matching what fromUrl
    // accepts.
    if (!signature.empty()) url += "&sign=" + percentEncodeAll(signature) + "&sign_type=RSA";
    return url;
}

std::optional<std::string> PaymentResult::orderNumber() const { return quotedField(resultText, "out_trade_no"); }

bool PaymentResult::signatureValid(const RsaVerifyingKey& serviceKey) const {
    // An empty signature is never valid, and the key is not consulted in that case.
    return !signature.empty() && serviceKey.verify(resultText, signature);
}

PaymentVerdict PaymentResult::check(const PaymentOrder& beingPaid, const PaymentSettings& settings) const {
    PaymentVerdict verdict;
    verdict.status = status;
    if (status != kStatusPaid) {
        verdict.outcome = PaymentVerdict::Outcome::NotPaid;
        // Shows the client's memo for a status other than 9000, or the general failure message
        // when the client sent none.
        verdict.message = memo.empty() ? kUnreadableMessage : memo;
        return verdict;
    }
    // A signed success is only worth something for this very order and amount: an older result
    // played back, or one for a cheaper order, must not count as this payment.
    // The status code travels outside the signature, so the signed text must itself say the
    // payment succeeded.
    std::optional<std::string_view> number, amount, partner, success;
    bool twice = false;
    bool readable = forEachQuotedField(resultText, [&](std::string_view name, std::string_view value) {
        // Each wanted field maps to its slot; other names, such as seller or body, are ignored.
        auto* slot = name == "out_trade_no" ? &number
                     : name == "total_fee"  ? &amount
                     : name == "partner"    ? &partner
                     : name == "success"    ? &success
                                            : nullptr;
        if (!slot) return;
        twice = twice || slot->has_value();  // a field given twice means nothing certain
        *slot = value;
    });
    // Every field check runs before the RSA verification. For order "N1" with amount "299", a
    // result text with total_fee="299.00" still matches, while one with "29.9" does not.
    bool matches = readable && !twice && number && *number == beingPaid.orderNumber && !beingPaid.orderNumber.empty() && amount &&
                   PaymentOrder::sameAmount(*amount, beingPaid.amount) && partner && *partner == settings.partner &&
                   success == "true";
    // A field mismatch, a missing service key or a failed signature all give BadSignature, so
    // status 9000 alone never reports Paid.
    if (settings.serviceKey && matches && signatureValid(*settings.serviceKey)) {
        verdict.outcome = PaymentVerdict::Outcome::Paid;
        verdict.message = kPaidMessage;
    } else {
        verdict.outcome = PaymentVerdict::Outcome::BadSignature;
        verdict.message = kBadSignatureMessage;
    }
    return verdict;
}

}  // namespace ql
