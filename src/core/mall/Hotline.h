#pragma once
// The school's toll-free customer-service number, which the course details offer to call: the
// configuration's "hotline", else the number the school's pages show.

#include <string>

namespace ql::Hotline {

inline constexpr const char* kDefaultNumber = "400-806-2026";

std::string number();
// The telephone address that dials it: "tel:" and the number's digits ("tel:4008062026"). Not
// "tel://": read as an address with a host, the digits would be taken for an IP address.
std::string telAddress();

}  // namespace ql::Hotline
