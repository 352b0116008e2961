#pragma once
// Amounts of money in whole yuan, as answers and stored course entries give them: a decimal
// number, in a text or as a JSON number, counted with its integer part ("199.50" is 199). An
// amount that cannot be believed is nothing, never a number made up from it, and a sum that holds
// nothing is nothing.

#include "api/Records.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace ql {

// The most one course may cost; anything above is not believed.
inline constexpr long long kMaxCoursePrice = 10'000'000;

// The amount, or nothing when it is not a decimal number from 0 to kMaxCoursePrice: an exponent
// ("1e30"), a sign, anything else before or after the digits. No value at all (an absent field, a
// null, "" or "(null)", as a stored entry keeps a missing price) is 0.
std::optional<long long> amountOf(const nlohmann::json& value);
std::optional<long long> amountOf(const Text& field);

// a + b, or nothing when either is nothing or the sum would not fit.
std::optional<long long> addAmounts(std::optional<long long> a, std::optional<long long> b);

}  // namespace ql
