#include "platform/DateFormat.h"

#include <ctime>

namespace ql::DateFormat {

std::string formatLocal(long long seconds, const char* pattern) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

// Only numeric fields: their strftime output is the same in every locale.
std::string mediumDateShortTime(long long seconds) { return formatLocal(seconds, "%Y年%-m月%-d日 %H:%M"); }

std::string shortDate(long long seconds) { return formatLocal(seconds, "%Y-%m-%d"); }

}  // namespace ql::DateFormat
