/*
 * Decodes UTF-8 text one code point at a time and builds the white-space and control checks on top
 * of that decoder. isBlankText walks the text through nextCodePoint, so a stray byte is tested as
 * its own value: the stray bytes 0x85 and 0xA0 therefore count as white space.
 */
#include "platform/UnicodeText.h"

namespace ql {

char32_t nextCodePoint(std::string_view s, size_t& i) {
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the count of continuation bytes: 110xxxxx gives 1, 1110xxxx
    // gives 2 and 11110xxx gives 3; a continuation byte or 0xF8..0xFF gives -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Every continuation byte must lie inside the text, so "\xE4\xB8" at i = 0 (extra 2) is cut
    // and not whole.
    bool whole = extra >= 0 && i + extra < s.size();
    char32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
    for (int k = 1; whole && k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        whole = (next & 0xC0) == 0x80;
        cp = cp << 6 | (next & 0x3F);
    }
    // kSmallest rejects overlong forms: "\xC0\x80" decodes to 0, which is below 0x80. It is read
    // only when whole is still true, which means extra is at least 0.
    whole = whole && cp >= kSmallest[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!whole) {
        ++i;
        return c;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isBlankText(std::string_view text) {
    for (size_t i = 0; i < text.size();)
        if (!isWhiteSpace(nextCodePoint(text, i))) return false;
    return true;
}

bool isControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace ql
