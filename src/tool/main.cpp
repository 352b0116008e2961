// qinglan-tool: the client's core on the command line, for debugging the service, scripts and
// benchmarks. Each command is in a file of its own.

#include "ToolCommands.h"

#include <cstring>
#include <iostream>

namespace {

// Printed on standard output for help with exit 0, and on standard error with exit 2 when the
// command is missing or unknown.
constexpr const char* kUsage = R"(usage: qinglan-tool COMMAND [ARGS]

commands:
  seal [--raw] TEXT        print the p value of a parameter string
  open [BODY]              print the JSON text of an answer body (BODY or standard input)
  call [OPTIONS] ENDPOINT PARAMS
                           send a request through the API client and print each callback
  time COMMAND             print the time texts of the client
  download [OPTIONS]       download a lesson file, resumably
  videoid [--open] URL     print the user id and video id in a lesson address
  payment sign|verify      sign a payment order, or check a payment result URL
  news offline [--config FILE]
                           fetch the news ahead for reading offline, as the news home does
  feedback [--user ID] TEXT
                           send TEXT as the app's feedback mail and print the relay's reply
  notes export [--user ID] print the lesson notes: lesson title, time and note

'qinglan-tool COMMAND --help' describes a command.
)";

}  // namespace

int main(int argc, char** argv) {
    // No command at all prints the usage on standard error and returns 2.
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    std::string command = argv[1];
    // The command receives only the words after its name; argv[0] and argv[1] are dropped.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Help is recognized only in the command's position. "COMMAND --help" goes to the command,
    // whose wantsHelp handles it.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    // Names are matched exactly and case-sensitively, and the command's own exit status becomes
    // the program's.
    if (command == "seal") return qltool::seal(args);
    if (command == "open") return qltool::open(args);
    if (command == "call") return qltool::call(args);
    if (command == "time") return qltool::time(args);
    if (command == "download") return qltool::download(args);
    if (command == "videoid") return qltool::videoid(args);
    if (command == "payment") return qltool::payment(args);
    if (command == "feedback") return qltool::feedback(args);
    if (command == "news") return qltool::news(args);
    if (command == "notes") return qltool::notes(args);
    // Any other name is reported together with the usage.
    std::cerr << "qinglan-tool: unknown command '" << command << "'\n" << kUsage;
    return 2;
}
