/*
 * Implements the feedback command. It takes --config, --user and one text argument, reads standard
 * input when the text is "-", and loads the configuration. It then refuses blank text, builds the
 * mail from the current mail settings, the user id and the current time, and passes it to mail
 * delivery. Every refusal or failure prints a reason on standard error and returns 1, or 2 for bad
 * arguments and an unreadable configuration. A delivered mail prints the relay's last reply line
 * and returns 0.
 */
#include "ToolCommands.h"

#include "mail/FeedbackMail.h"
#include "mail/MailDelivery.h"

#include <ctime>
#include <iostream>
#include <iterator>
#include <optional>

namespace qltool {

namespace {

constexpr const char* kUsage =
    "usage: qinglan-tool feedback [--config FILE] [--user ID] TEXT\n"
    "  sends TEXT as the app's feedback mail (TEXT '-': standard input) from the configured\n"
    "  feedback mailbox to the feedback recipient, through the configured relay (STARTTLS\n"
    "  required), as user ID (default: a guest, 游客); prints the relay's last reply line.\n"
    "  A text of nothing but white space, or one that is not UTF-8, is refused. Exits 1 when the\n"
    "  mail is not delivered.\n";

}  // namespace

int feedback(const Args& args) {
    if (wantsHelp(args, kUsage)) return 0;
    std::string config, user;
    std::optional<std::string> text;
    // Only the first argument that is "-" or does not start with "--" becomes the text. A second
    // such argument, or an unknown "--" option, lands in the error branch.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--config" || a == "--user") {
            // An option given last with no value is refused here, so the index never reads past
            // the end of the vector.
            if (i + 1 >= args.size()) return badArguments(a + " needs a value", kUsage);
            (a == "--config" ? config : user) = args[++i];
        } else if (!text && (a == "-" || !a.starts_with("--"))) {
            text = a;
        } else {
            return badArguments("unexpected argument '" + a + "'", kUsage);
        }
    }
    if (!text) return badArguments("the feedback text is missing", kUsage);
    // Reads standard input to end of file, line breaks included, so a piped multi-line text is
    // sent whole.
    if (*text == "-") text = std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    // Runs only after the arguments are checked, so a missing text is reported even when the
    // configuration cannot be read. MailSettings::current() is called only after this.
    if (!useConfiguration(config)) return 2;

    if (ql::isBlankFeedback(*text)) {
        std::cerr << "qinglan-tool: " << ql::kFeedbackBlankMessage << " (the text is blank; nothing was sent)\n";
        return 1;
    }
    const auto settings = ql::MailSettings::current();
    auto message = ql::composeFeedback(settings, *text, user, std::time(nullptr));
    // composeFeedback gives no message when it cannot build one, and that case is reported as text
    // or user id that is not UTF-8.
    if (!message) {
        std::cerr << "qinglan-tool: the text or the user id is not UTF-8; nothing was sent\n";
        return 1;
    }
    auto result = ql::deliverMail(settings, *message);
    if (!result.ok) {
        std::cerr << "qinglan-tool: the feedback mail was not delivered: " << result.error;
        // Appends the relay's reply only when it is non-empty and not already part of the error
        // text. For example, error "rejected: 550 no" with last reply "550 no" shows the reply
        // once.
        if (!result.lastReply.empty() && result.error.find(result.lastReply) == std::string::npos)
            std::cerr << " (the relay said: " << result.lastReply << ")";
        std::cerr << "\n";
        return 1;
    }
    std::cout << result.lastReply << "\n";
    return 0;
}

}  // namespace qltool
