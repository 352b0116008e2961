/*
 * Implements the videoid command: it reads the flags and one URL, takes the ids out of the address
 * under the chosen rule, and prints either "UID VID" or the lesson file's address on the video
 * host.
 */
#include "ToolCommands.h"

#include "courses/VideoIds.h"

#include <iostream>

namespace qltool {

int videoid(const Args& args) {
    static constexpr const char* usage =
        "usage: qinglan-tool videoid [--open] [--address] URL\n"
        "  prints the video platform's user id and video id in a lesson address, as 'UID VID'\n"
        "  --open     read the address as an open lesson's (its 32-character layout included)\n"
        "  --address  print the lesson file's address on the video host instead\n"
        "  exits 1 when the address holds no video id\n";
    if (wantsHelp(args, usage)) return 0;
    auto rule = ql::AddressRule::MyCourse;
    bool address = false;
    std::string url;
    // Flags can appear in any order and may repeat. A second URL or an unknown "--" word is
    // refused.
    for (const auto& a : args) {
        if (a == "--open") rule = ql::AddressRule::OpenCourse;
        else if (a == "--address") address = true;
        else if (url.empty() && !a.starts_with("--")) url = a;
        else return badArguments("unexpected argument '" + a + "'", usage);
    }
    if (url.empty()) return badArguments("the URL is missing", usage);
    // When no ids come back, nothing is printed on standard output and the exit status is 1.
    auto ids = ql::videoIdsOf(url, rule);
    if (!ids) {
        std::cerr << "qinglan-tool: no video id in this address\n";
        return 1;
    }
    if (address) {
        // The configuration is loaded only for --address, with no explicit path. The plain id
        // output needs none.
        if (!useConfiguration("")) return 2;
        std::cout << ql::lessonFileAddress(ids) << "\n";
    } else {
        std::cout << ids->uid << " " << ids->vid << "\n";
    }
    return 0;
}

}  // namespace qltool
