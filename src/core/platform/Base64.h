#pragma once
// Base64 (RFC 4648, the standard alphabet with padding), through OpenSSL.

#include <optional>
#include <string>
#include <string_view>

namespace ql {

// The Base64 text of `bytes`, in one line.
std::string base64Encode(std::string_view bytes);

// Strict decoding: padding required, no other characters (no spaces, no line breaks); nothing
// when the text is malformed.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace ql
