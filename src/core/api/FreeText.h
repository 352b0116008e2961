#pragma once
// Text that the user typed, on its way into a parameter string or out of a search box.

#include <string>
#include <string_view>

namespace ql {

// The service splits a parameter string at "&" and "=" before it decodes the escapes, and the
// escaping keeps both characters as they are; so a typed "&" or "=" would start a parameter of
// its own. They travel as their full-width forms "＆" and "＝" instead.
std::string freeText(std::string_view typed);

// The full-width digits "０"…"９" as ASCII digits; everything else as it is.
std::string asciiDigits(std::string_view typed);

}  // namespace ql
