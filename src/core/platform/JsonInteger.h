#pragma once
// The integer a JSON value stands for, as the stored preferences and the answers are read: a
// number, a truth value, or a text that starts with an integer.

#include <nlohmann/json.hpp>

namespace ql {

// Never undefined, whatever the value: a real is cut to its integer part and held within
// ±9.2e18 (NaN gives 0), an unsigned value above the largest long long gives that largest value,
// a text beyond the range gives the nearest end of it; anything else is 0.
long long integerOf(const nlohmann::json& value);

}  // namespace ql
