#include "platform/JsonInteger.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace ql {

long long integerOf(const nlohmann::json& v) {
    // An unsigned number is an integer too, so it is asked for first.
    if (v.is_number_unsigned()) return static_cast<long long>(std::min<unsigned long long>(v.get<unsigned long long>(), LLONG_MAX));
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isnan(d) ? 0 : static_cast<long long>(std::clamp(d, -9.2e18, 9.2e18));
    }
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) return std::strtoll(v.get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

}  // namespace ql
