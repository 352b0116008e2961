// Fuzz target: any bytes as the address the payment client opens the app with, checked against
// one order being paid. A "paid" verdict needs the payment service's own signature of a result
// that names exactly this order and amount; any result the reader takes survives being written as
// an address and read again.

#include "FuzzCheck.h"
#include "payment/PaymentResult.h"
#include "platform/FileUtil.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The demo keys of the local service, whose payment service signed the paid seeds.
const ql::PaymentSettings& settings() {
    static const ql::PaymentSettings s = [] {
        const auto keys = nlohmann::json::parse(*ql::readWholeFile(QINGLAN_SOURCE_DIR "/resources/service/payment-keys.json"));
        const nlohmann::json extra = {{"payment",
                                       {{"partner", keys["partner"]},
                                        {"merchantKey", keys["merchant"]["privateKey"]},
                                        {"serviceKey", keys["paymentService"]["publicKey"]}}}};
        return ql::PaymentSettings::fromConfig(extra, "127.0.0.1:8701");
    }();
    return s;
}

size_t occurrences(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ql::PaymentOrder order{"20260101000042", "299"};
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto result = ql::PaymentResult::fromUrl(url);
    if (!result) return 0;

    const auto verdict = result->check(order, settings());
    if (verdict.paid()) {
        qlfuzz::require(result->status == ql::kStatusPaid, "paid only for 9000");
        qlfuzz::require(settings().serviceKey->verify(result->resultText, result->signature),
                        "paid only with the payment service's signature");
        const std::string& text = result->resultText;
        qlfuzz::require(occurrences(text, "out_trade_no=") == 1 && occurrences(text, "out_trade_no=\"20260101000042\"") == 1,
                        "paid only for this order");
        const bool amount = occurrences(text, "total_fee=\"299\"") + occurrences(text, "total_fee=\"299.0\"") +
                                occurrences(text, "total_fee=\"299.00\"") == 1;
        qlfuzz::require(occurrences(text, "total_fee=") == 1 && amount, "paid only for this amount");
    }

    const auto again = ql::PaymentResult::fromUrl(result->toUrl("QLWXSchemes"));
    qlfuzz::require(again && again->status == result->status && again->memo == result->memo &&
                        again->resultText == result->resultText && again->signature == result->signature,
                    "a result reads back from its own address");
    return 0;
}
