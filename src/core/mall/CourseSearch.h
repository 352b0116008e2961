#pragma once
// What a search typed into the mall's search box asks for: a five-digit course number opens that
// course at once; any other text is a keyword for the course list.

#include <string>
#include <string_view>

namespace ql {

struct CourseSearch {
    enum class Kind { None, CourseNumber, Keyword };
    Kind kind = Kind::None;
    std::string text;  // the course number, or the keyword

    // Spaces around the text do not count, and full-width digits count as digits; a text with
    // nothing left searches for nothing.
    static CourseSearch of(std::string_view typed);
};

}  // namespace ql
