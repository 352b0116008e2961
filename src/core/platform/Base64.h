#pragma once
// Base64 (RFC 4648, the standard alphabet with padding).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ql {

// The Base64 text of `bytes`, in one line.
std::string base64Encode(std::string_view bytes);

// Strict decoding: padding required, no other characters (no spaces, no line breaks); nothing
// when the text is malformed.
std::optional<std::string> base64Decode(std::string_view text);

// The same into `out`, for callers on a hot path that keep the bytes on the stack: the number of
// bytes written, nothing when the text is malformed or the bytes do not fit.
std::optional<size_t> base64DecodeInto(std::string_view text, std::span<unsigned char> out);

}  // namespace ql
