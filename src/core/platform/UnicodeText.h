#pragma once
// Reading UTF-8 text by code points, for the checks of what a user typed.

#include <cstddef>
#include <string_view>

namespace ql {

// The next code point of UTF-8 text at `i`, which moves past it. Only the shortest form of a
// Unicode scalar value counts: a byte that starts no such whole sequence (an overlong form, a
// surrogate, a value past U+10FFFF, a cut or broken sequence) is a stray byte, given as it is
// and passed alone, never the character it would spell.
char32_t nextCodePoint(std::string_view text, size_t& i);

// White space and line ends, as Unicode has them (separators Zs, Zl, Zp and the controls among
// them): the ideographic space "　" among them.
bool isWhiteSpace(char32_t c);

// True when the text holds nothing but white space, or nothing.
bool isBlankText(std::string_view text);

// A control character: C0, DEL or C1.
bool isControlCharacter(char32_t c);

}  // namespace ql
