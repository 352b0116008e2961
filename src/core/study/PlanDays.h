#pragma once
// Calendar days of the study plan: a day is a std::chrono::sys_days, written "YYYY-MM-DD" where
// it is stored, and "today" is the local date of the app's clock.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ql::PlanDays {

using Day = std::chrono::sys_days;

// The local date of Clock::now().
Day today();
// "YYYY-MM-DD"; nothing for any other text or a date that does not exist.
std::optional<Day> parse(std::string_view text);
std::string text(Day day);
// "3月21日"
std::string monthDayText(Day day);

}  // namespace ql::PlanDays
