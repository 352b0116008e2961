/*
 * Gives the app's current time: the time in QINGLAN_FIXED_TIME when it holds a valid local time,
 * the system clock otherwise. parseLocal reads the strict text form that variable uses.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ql::Clock {

namespace {

std::optional<std::time_t> fixedTime() {
    // Initialised once in a thread-safe way: the variable is read on the first call, later changes
    // to it are ignored, and the warning is printed once.
    static const std::optional<std::time_t> fixed = [] {
        const char* text = std::getenv("QINGLAN_FIXED_TIME");
        if (!text || !*text) return std::optional<std::time_t>();
        auto parsed = parseLocal(text);
        if (!parsed) std::fprintf(stderr, "QINGLAN_FIXED_TIME=%s is not YYYY-MM-DDTHH:MM:SS; the clock runs\n", text);
        return parsed;
    }();
    return fixed;
}

}  // namespace

std::optional<std::time_t> parseLocal(std::string_view text) {
    std::tm tm{};
    int consumed = 0;
    const std::string copy(text);
    // %n records how far the scan got, so trailing text such as a zone suffix leaves consumed
    // short of the size.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(copy.size()))
        return std::nullopt;
    // The day is bounded only by 31; mktime normalises a day past the month's end into the
    // following month.
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

long long nowMs() {
    // A fixed time returns the same milliseconds on every call.
    if (auto fixed = fixedTime()) return static_cast<long long>(*fixed) * 1000;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::time_t now() { return static_cast<std::time_t>(nowMs() / 1000); }

}  // namespace ql::Clock
