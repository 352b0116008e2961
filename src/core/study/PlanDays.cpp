/*
 * Converts between plan days and their texts: today comes from the app clock in local time,
 * "YYYY-MM-DD" text is parsed strictly and printed zero-padded, and a short month-and-day label is
 * made for display.
 */
#include "study/PlanDays.h"

#include "platform/Clock.h"

#include <cstdio>
#include <ctime>

namespace ql::PlanDays {

using namespace std::chrono;

Day today() {
    const std::time_t now = Clock::now();
    std::tm local{};
    // localtime_r gives local fields; tm_year counts from 1900 and tm_mon from 0, hence the +1900
    // and +1 below.
    localtime_r(&now, &local);
    return sys_days(year(local.tm_year + 1900) / month(static_cast<unsigned>(local.tm_mon + 1)) /
                    day(static_cast<unsigned>(local.tm_mday)));
}

std::optional<Day> parse(std::string_view text) {
    int y = 0;
    unsigned m = 0, d = 0;
    int consumed = 0;
    const std::string copy(text);
    // sscanf alone would take "2024-3-5" or trailing text; the whole text must be consumed and be
    // exactly 10 characters, so "2024-03-05x" (10 of 11 consumed) and "2024-3-5" (8 long) give
    // nothing.
    if (std::sscanf(copy.c_str(), "%4d-%2u-%2u%n", &y, &m, &d, &consumed) != 3 || consumed != static_cast<int>(copy.size()) ||
        copy.size() != 10)
        return std::nullopt;
    const year_month_day date{year(y), month(m), day(d)};
    // Rejects dates that do not exist, such as 2023-02-29 or month 13.
    if (!date.ok()) return std::nullopt;
    return sys_days(date);
}

std::string text(Day day) {
    const year_month_day date(day);
    char out[16];
    // Zero padding keeps the texts of one length, so they sort as the days do and parse reads them
    // back.
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return out;
}

std::string monthDayText(Day day) {
    const year_month_day date(day);
    return std::to_string(static_cast<unsigned>(date.month())) + "月" + std::to_string(static_cast<unsigned>(date.day())) + "日";
}

}  // namespace ql::PlanDays
