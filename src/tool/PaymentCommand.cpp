/*
 * Implements payment sign and payment verify. The arguments are parsed, the configuration is
 * loaded and PaymentSettings is read. sign builds a PaymentOrder from --order and --amount and
 * prints its signed string. verify parses the result URL and, given both order and amount, checks
 * the result against that order; otherwise it checks only the signature with the service key. It
 * prints the status and "valid" or "invalid".
 */
#include "ToolCommands.h"

#include "payment/PaymentOrder.h"
#include "payment/PaymentResult.h"

#include <iostream>

namespace qltool {

namespace {

constexpr const char* kUsage =
    "usage: qinglan-tool payment sign [--config FILE] --order N --amount A\n"
    "       qinglan-tool payment verify [--config FILE] [--order N --amount A] URL\n"
    "  sign    prints the signed payment string of order N for amount A, in one line\n"
    "  verify  reads a payment result URL (QLWXSchemes://safepay/?...) and prints its status code\n"
    "          and 'valid' or 'invalid': whether the payment service's signature holds (and, with\n"
    "          --order and --amount, whether the result is for that order and amount);\n"
    "          exits 0 only for a readable result that is valid\n";

}  // namespace

int payment(const Args& args) {
    if (wantsHelp(args, kUsage)) return 0;
    if (args.empty()) return badArguments("sign or verify is missing", kUsage);
    const std::string& action = args[0];
    if (action != "sign" && action != "verify") return badArguments("unknown payment command '" + action + "'", kUsage);

    std::string config, url;
    std::optional<std::string> order, amount;
    // Starts at 1 because args[0] is the action checked above.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns the next argument and moves i past it, or nothing when the option is last.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        // Points at order or amount for those two options and is null for every other argument, so
        // one branch handles both.
        std::optional<std::string>* target = a == "--order" ? &order : a == "--amount" ? &amount : nullptr;
        if (a == "--config") {
            auto v = value();
            if (!v) return badArguments("--config needs a file", kUsage);
            config = *v;
        } else if (target) {
            *target = value();
            // An empty value, as in --order "", is refused like a missing one.
            if (!*target || (*target)->empty()) return badArguments(a + " needs a value", kUsage);
        } else if (action == "verify" && url.empty() && !a.starts_with("--")) {
            url = a;
        } else {
            return badArguments("unexpected argument '" + a + "'", kUsage);
        }
    }
    if (!useConfiguration(config)) return 2;
    auto settings = ql::PaymentSettings::current();

    if (action == "sign") {
        // Checked after the configuration loads, so a bad configuration is reported first with
        // exit 2.
        if (!order || !amount) return badArguments("--order and --amount are required", kUsage);
        if (!settings.hasPartner()) {
            std::cerr << "qinglan-tool: " << ql::kMissingPartnerMessage << "\n";
            return 1;
        }
        auto signedText = ql::PaymentOrder{*order, *amount}.signedString(settings);
        // When signedString gives nothing, the command reports the merchant key as unusable.
        if (!signedText) {
            std::cerr << "qinglan-tool: the configuration has no usable merchant key (payment.merchantKey)\n";
            return 1;
        }
        std::cout << *signedText << "\n";
        return 0;
    }

    if (url.empty()) return badArguments("the URL is missing", kUsage);
    // Exactly one of --order and --amount is refused. Both or neither are accepted.
    if (order.has_value() != amount.has_value()) return badArguments("--order and --amount go together", kUsage);
    auto result = ql::PaymentResult::fromUrl(url);
    // fromUrl gives nothing for an address it does not read as a payment result.
    if (!result) {
        std::cerr << "qinglan-tool: not a payment result (its host is not safepay)\n";
        return 1;
    }
    // The service key is required even when checking against an order, where it is not passed
    // directly.
    if (!settings.serviceKey) {
        std::cerr << "qinglan-tool: the configuration has no usable payment service key (payment.serviceKey)\n";
        return 1;
    }
    // With an order, validity is check(...).paid(). Without one, it is the signature alone.
    bool valid = order ? result->check({*order, *amount}, settings).paid() : result->signatureValid(*settings.serviceKey);
    std::cout << result->status << " " << (valid ? "valid" : "invalid") << "\n";
    // "valid" can be printed with exit 1. For example, a valid signature whose status is
    // kStatusUnreadable still fails.
    return valid && result->status != ql::kStatusUnreadable ? 0 : 1;
}

}  // namespace qltool
