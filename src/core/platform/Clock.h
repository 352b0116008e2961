#pragma once
// The wall clock every "now" of the app reads: the system's time, or the time named by
// $QINGLAN_FIXED_TIME (local time, "YYYY-MM-DDTHH:MM:SS"), so that pictures of the screens and
// what the service dates come out the same on every run.

#include <ctime>
#include <optional>
#include <string_view>

namespace ql::Clock {

long long nowMs();
std::time_t now();

// "YYYY-MM-DDTHH:MM:SS" read as local time; nothing for any other text.
std::optional<std::time_t> parseLocal(std::string_view text);

}  // namespace ql::Clock
