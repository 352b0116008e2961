#pragma once
// Local date texts. The client speaks Chinese whatever the machine's locale: its dates are
// written the Chinese way on every machine, with the digits and signs of our own patterns rather
// than the C library's locale data, which may not be installed.

#include <string>

namespace ql::DateFormat {

// Medium date style and short time style, e.g. "2026年12月11日 13:45".
std::string mediumDateShortTime(long long secondsSince1970);

// The date alone, e.g. "2026-12-11": short enough for the time field of a list row.
std::string shortDate(long long secondsSince1970);

// strftime of the local time with the given pattern.
std::string formatLocal(long long secondsSince1970, const char* pattern);

}  // namespace ql::DateFormat
