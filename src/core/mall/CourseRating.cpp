#include "mall/CourseRating.h"

#include "platform/FileUtil.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace ql::CourseRating {

double load(const std::filesystem::path& plist) {
    const auto text = readWholeFile(plist);
    if (!text) return 0;
    // The first "Rating" key of the XML property list: the one of the list's first dictionary.
    static const std::regex rating(R"(<key>\s*Rating\s*</key>\s*<(real|integer|string)>\s*([^<]*?)\s*</\1>)");
    std::smatch m;
    if (!std::regex_search(*text, m, rating)) return 0;
    const double value = std::strtod(m[2].str().c_str(), nullptr);
    return value != value ? 0 : std::clamp(value, 0.0, 5.0);
}

double shipped() {
    static const double value = load(Resources::path("Data.plist"));
    return value;
}

}  // namespace ql::CourseRating
