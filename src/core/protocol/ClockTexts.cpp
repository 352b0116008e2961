/*
 * Converts between milliseconds since 1970 and the "yyyy/MM/dd HH:mm:ss:SSS" local-time text, and
 * measures the time elapsed since such a text. The "now" variants format the clock and parse it
 * back, so both sides of a comparison are local seconds plus milliseconds. intervalSince picks its
 * unit by dividing the elapsed seconds by 60, 3600, 86400 and 2592000 (30 days).
 */
#include "protocol/ClockTexts.h"

#include "platform/Clock.h"

#include <cstdio>
#include <ctime>

namespace ql {

long long ClockTexts::nowMs() {
    return Clock::nowMs();
}

std::string ClockTexts::formatDate(long long ms) {
    // Whole seconds go to localtime_r and the remainder becomes the :SSS field, so 5123 ms gives
    // second 5 and ":123".
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d:%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

std::optional<long long> ClockTexts::parseDate(std::string_view date) {
    // %n stores how many characters were read and does not count toward the 7 conversions.
    // Comparing it with the size rejects trailing text, such as a date with extra characters after
    // the milliseconds.
    int y, mo, d, h, mi, s, ms, consumed = 0;
    std::string text(date);
    if (std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d:%3d%n", &y, &mo, &d, &h, &mi, &s, &ms, &consumed) != 7 ||
        consumed != static_cast<int>(text.size()))
        return std::nullopt;
    // Day 31 passes for every month, and mktime normalises it: 02/31 becomes a day in March.
    // Second 60 is allowed for a leap second.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || ms < 0 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<long long>(t) * 1000 + ms;
}

std::string ClockTexts::nowText() { return formatDate(nowMs()); }

std::string ClockTexts::getDate() {
    char buf[4];
    std::time_t t = static_cast<std::time_t>(nowMs() / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Four bytes hold two digits and the terminating NUL.
    std::snprintf(buf, sizeof buf, "%02d", tm.tm_min);
    return buf;
}

bool ClockTexts::isLessThanOneMinuteFrom(std::string_view date, long long nowMs) {
    auto then = parseDate(date);
    if (!then) return false;
    // A future date gives a negative difference, which is below 1, so the result is true.
    return (static_cast<double>(nowMs - *then) / 1000.0) / 60.0 < 1.0;
}

bool ClockTexts::isLessThanOneMinuteFromNow(std::string_view date) {
    // If the formatted clock text fails to parse back, the raw clock value is used.
    return isLessThanOneMinuteFrom(date, parseDate(nowText()).value_or(nowMs()));
}

std::string ClockTexts::intervalSince(std::string_view date, long long nowMs) {
    // An argument that does not parse counts as the start of 1970.
    double d = static_cast<double>(nowMs - parseDate(date).value_or(0)) / 1000.0;
    // The count is printed with six decimals and the point and decimals cut off, so it shows
    // the integer part of the value as printed (59.9999997 shows as 60).
    auto whole = [](double n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", n);
        std::string s = buf;
        // "%f" always writes a point and six decimals, which is seven characters, so cutting them
        // leaves the integer part: 2.5 prints "2.500000" and gives "2".
        return s.size() > 7 ? s.substr(0, s.size() - 7) : std::string();
    };
    std::string text;
    // The tests use strict comparisons, so exactly 60 s (d / 60 == 1) matches none of them and
    // leaves "". A negative d gives "未学习". For d = 7200, d / 3600 is 2, which gives "2小时前".
    if (d / 60 < 1) text = "未学习";
    if (d / 3600 < 1 && d / 60 > 1) text = whole(d / 60) + "分钟前";
    if (d / 3600 > 1 && d / 86400 < 1) text = whole(d / 3600) + "小时前";
    if (d / 86400 > 1 && d / 2592000 < 1) text = whole(d / 86400) + "天前";
    if (d / 2592000 > 1) text = whole(d / 2592000) + "月前";
    return text;
}

std::string ClockTexts::intervalSinceNow(std::string_view date) {
    // "Now" goes through the same text form as the argument, so both have millisecond precision.
    return intervalSince(date, parseDate(nowText()).value_or(nowMs()));
}

}  // namespace ql
