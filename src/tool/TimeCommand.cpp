/*
 * Implements the time command, which prints the client's clock texts or the two time texts of a
 * publication time. Each subcommand matches only with its exact number of arguments.
 */
#include "ToolCommands.h"

#include "api/Records.h"
#include "protocol/ClockTexts.h"

#include <iostream>

namespace qltool {

int time(const Args& args) {
    static constexpr const char* usage =
        "usage: qinglan-tool time now | minute | since DATE | pub SECONDS\n"
        "  now          the current time as yyyy/MM/dd HH:mm:ss:SSS\n"
        "  minute       the minute of the hour\n"
        "  since DATE   the relative study time of DATE (yyyy/MM/dd HH:mm:ss:SSS)\n"
        "  pub SECONDS  the list and article time texts of a publication time (seconds since 1970)\n";
    if (wantsHelp(args, usage)) return 0;
    if (args.empty()) return badArguments("a time command is missing", usage);
    const std::string& what = args[0];
    // Extra or missing words, as in "now 5", fall through to the final error.
    if (what == "now" && args.size() == 1) {
        std::cout << ql::ClockTexts::nowText() << "\n";
    } else if (what == "minute" && args.size() == 1) {
        // Prints the text of ClockTexts::getDate(), which the usage describes as the minute of the
        // hour.
        std::cout << ql::ClockTexts::getDate() << "\n";
    } else if (what == "since" && args.size() == 2) {
        std::cout << ql::ClockTexts::intervalSinceNow(args[1]) << "\n";
    } else if (what == "pub" && args.size() == 2) {
        // Accepts only non-empty runs of digits: "12a" and "-5" are refused. The explicit empty
        // check is needed because "" contains no non-digit.
        if (args[1].find_first_not_of("0123456789") != std::string::npos || args[1].empty())
            return badArguments("SECONDS is a whole number", usage);
        // A NewsItem with only classTimeLength set, so the list and article texts come from the
        // item's own methods.
        ql::NewsItem item;
        item.classTimeLength = args[1];
        std::cout << item.timestamp() << "\n" << item.absoluteTime() << "\n";
    } else {
        return badArguments("unknown or incomplete time command", usage);
    }
    return 0;
}

}  // namespace qltool
