/*
 * Encodes Base64 through OpenSSL's EVP_EncodeBlock and decodes it by hand from a lookup table.
 * Decoding is strict: the length is a multiple of four, '=' appears only at the end, and no other
 * characters are allowed. base64Decode sizes a string and hands it to base64DecodeInto.
 */
#include "platform/Base64.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>

namespace ql {

namespace {

// The value of each Base64 character; -1 for every other byte, '=' included.
constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}();

}  // namespace

std::string base64Encode(std::string_view bytes) {
    // Four characters per started group of three bytes: 5 bytes give 4 * (7 / 3) = 8 characters.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<size_t> base64DecodeInto(std::string_view text, std::span<unsigned char> out) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    // Counts the trailing '=': "QQ==" gives 2 and "QUI=" gives 1.
    size_t padding = text[text.size() - 1] != '=' ? 0 : text[text.size() - 2] != '=' ? 1 : 2;
    // For "QQ==" this is 4 / 4 * 3 - 2 = 1 byte.
    size_t size = text.size() / 4 * 3 - padding;
    if (size > out.size()) return std::nullopt;
    auto value = [&text](size_t i) { return static_cast<int32_t>(kValues[static_cast<unsigned char>(text[i])]); };
    // Whole groups; the last one is read apart when padded, where '=' counts as zero bits and
    // stands nowhere else. A character outside the alphabet makes its group negative.
    size_t groups = text.size() / 4 - (padding ? 1 : 0), o = 0;
    for (size_t g = 0; g < groups; ++g, o += 3) {
        int32_t v = value(4 * g) << 18 | value(4 * g + 1) << 12 | value(4 * g + 2) << 6 | value(4 * g + 3);
        if (v < 0) return std::nullopt;
        out[o] = static_cast<unsigned char>(v >> 16);
        out[o + 1] = static_cast<unsigned char>(v >> 8);
        out[o + 2] = static_cast<unsigned char>(v);
    }
    if (padding) {
        size_t i = text.size() - 4;
        // With two '=' the third character is not read; with one it is, and it supplies the second
        // output byte.
        int32_t third = padding == 1 ? value(i + 2) : 0;
        int32_t v = value(i) << 18 | value(i + 1) << 12 | third << 6;
        if (v < 0) return std::nullopt;
        out[o++] = static_cast<unsigned char>(v >> 16);
        if (padding == 1) out[o++] = static_cast<unsigned char>(v >> 8);
    }
    return o;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // text.size() / 4 * 3 is never smaller than the decoded size, so the fit check passes and only
    // malformed text fails.
    std::string out(text.size() / 4 * 3, '\0');
    auto n = base64DecodeInto(text, std::span(reinterpret_cast<unsigned char*>(out.data()), out.size()));
    if (!n) return std::nullopt;
    out.resize(*n);
    return out;
}

}  // namespace ql
