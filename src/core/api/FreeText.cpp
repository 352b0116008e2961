/*
 * Rewrites typed text byte by byte on the way to or from the service: freeText swaps the two
 * separator characters for their full-width forms, asciiDigits turns three-byte full-width digits
 * back into ASCII.
 */
#include "api/FreeText.h"

namespace ql {

std::string freeText(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        if (c == '&') out += "\xEF\xBC\x86";       // U+FF06 ＆
        else if (c == '=') out += "\xEF\xBC\x9D";  // U+FF1D ＝
        else out += c;
    }
    return out;
}

std::string asciiDigits(std::string_view typed) {
    // U+FF10…U+FF19 are EF BC 90…99 in UTF-8.
    std::string out;
    out.reserve(typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(typed[k]); };
        // EF BC 93 gives '0' + 3 = '3'. The i + 2 bound keeps the reads inside the text, so a
        // cut-off sequence at the end is copied as it is.
        if (i + 2 < typed.size() && b(i) == 0xEF && b(i + 1) == 0xBC && b(i + 2) >= 0x90 && b(i + 2) <= 0x99) {
            out += static_cast<char>('0' + (b(i + 2) - 0x90));
            i += 2;
        } else {
            out += typed[i];
        }
    }
    return out;
}

}  // namespace ql
