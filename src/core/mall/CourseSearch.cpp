/*
 * Classifies typed search text. It trims the text, passes it through asciiDigits, and then treats
 * a result of exactly five ASCII digits as a course number and any other non-empty result as a
 * keyword.
 */
#include "mall/CourseSearch.h"

#include "api/FreeText.h"

namespace ql {

namespace {

// Spaces, tabs and the ideographic space U+3000 at either end.
std::string_view trimmed(std::string_view s) {
    auto space = [](std::string_view t, bool front) -> size_t {
        if (t.empty()) return 0;
        const char c = front ? t.front() : t.back();
        // Line breaks are trimmed too. Each loop removes one character at a time until neither
        // kind is left at that end.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return 1;
        if (t.size() >= 3 && (front ? t.substr(0, 3) : t.substr(t.size() - 3)) == "\xE3\x80\x80") return 3;
        return 0;
    };
    for (size_t n; (n = space(s, true));) s.remove_prefix(n);
    for (size_t n; (n = space(s, false));) s.remove_suffix(n);
    return s;
}

bool isCourseNumber(std::string_view s) {
    if (s.size() != 5) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

CourseSearch CourseSearch::of(std::string_view typed) {
    // Trimming happens before asciiDigits, so the five-digit test sees the converted text;
    // "123456" and "1234a" both become keywords.
    std::string text = asciiDigits(trimmed(typed));
    if (text.empty()) return {};
    const Kind kind = isCourseNumber(text) ? Kind::CourseNumber : Kind::Keyword;
    return {kind, std::move(text)};
}

}  // namespace ql
