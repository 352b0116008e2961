/*
 * Reads money amounts from answer fields as whole yuan and sums them without overflow. Text goes
 * through wholeUnits; each JSON number kind is range-checked on its own, and anything else is
 * nothing.
 */
#include "api/Amount.h"

#include <climits>
#include <cmath>
#include <string_view>

namespace ql {

namespace {

// Leading digits, then at most one dot, then digits only; the fraction is dropped. "199.50" gives
// 199, "12." gives 12, ".5" and "-3" give nothing. The check after each digit stops the count
// before it can overflow.
std::optional<long long> wholeUnits(std::string_view text) {
    if (text.empty() || text == "(null)") return 0;
    long long units = 0;
    size_t at = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        units = units * 10 + (text[at] - '0');
        if (units > kMaxCoursePrice) return std::nullopt;
    }
    if (at == 0) return std::nullopt;  // no digit before anything else
    if (at < text.size() && text[at] == '.') ++at;
    for (; at < text.size(); ++at)
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
    return units;
}

}  // namespace

std::optional<long long> amountOf(const nlohmann::json& value) {
    if (value.is_null()) return 0;
    if (value.is_string()) return wholeUnits(value.get_ref<const std::string&>());
    if (value.is_number_unsigned()) {
        const auto units = value.get<unsigned long long>();
        return units <= kMaxCoursePrice ? std::optional<long long>(static_cast<long long>(units)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto units = value.get<long long>();
        return units >= 0 && units <= kMaxCoursePrice ? std::optional(units) : std::nullopt;
    }
    if (value.is_number_float()) {
        // Truncated before the range check: 199.9 gives 199, and -0.5 becomes -0.0, which passes
        // as 0.
        const double units = std::trunc(value.get<double>());  // NaN fails both comparisons
        return units >= 0 && units <= kMaxCoursePrice ? std::optional(static_cast<long long>(units)) : std::nullopt;
    }
    return std::nullopt;
}

// An absent field counts as 0, like a null.
std::optional<long long> amountOf(const Text& field) { return field ? amountOf(*field) : 0; }

std::optional<long long> addAmounts(std::optional<long long> a, std::optional<long long> b) {
    long long sum = 0;
    // The GCC/Clang builtin reports an overflowing sum instead of wrapping.
    if (!a || !b || __builtin_add_overflow(*a, *b, &sum)) return std::nullopt;
    return sum;
}

}  // namespace ql
