/*
 * Gives the hotline number, taken from the configuration or the built-in default, and the tel:
 * address that dials it.
 */
#include "mall/Hotline.h"

#include "platform/AppConfig.h"

#include <algorithm>
#include <cctype>

namespace ql::Hotline {

std::string number() {
    const auto& extra = AppConfig::current().extra;
    auto it = extra.find("hotline");
    // An empty string counts as unset.
    if (it != extra.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) return it->get<std::string>();
    return kDefaultNumber;
}

std::string telAddress() {
    std::string digits = number();
    // Every non-digit is removed, so "(010) 12-34" gives "tel:0101234". The unsigned char keeps
    // isdigit defined for bytes above 0x7F.
    digits.erase(std::remove_if(digits.begin(), digits.end(), [](unsigned char c) { return !std::isdigit(c); }),
                 digits.end());
    return "tel:" + digits;
}

}  // namespace ql::Hotline
