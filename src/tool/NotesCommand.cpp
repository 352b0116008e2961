/*
 * Implements notes export. It requires "export" first, reads --config and --user, loads the
 * configuration and prepares the data folder. It then opens the shared local database and prints
 * each note of LessonNotes::ofUser as one tab-separated line: title, time text and note. It closes
 * the database and returns 0, or 1 when the database cannot be opened.
 */
#include "ToolCommands.h"

#include "database/LocalDatabase.h"
#include "platform/SandboxPaths.h"
#include "study/LessonNotes.h"

#include <iostream>

namespace qltool {

namespace {

constexpr const char* kUsage =
    "usage: qinglan-tool notes export [--user ID] [--config FILE]\n"
    "  prints the lesson notes kept in the data folder's database, one a line: the lesson title,\n"
    "  the playing time the note was written at and the note, separated by tabs; lesson by lesson,\n"
    "  course by course. --user ID prints only that user's notes (the user id, as \"True_userid\"\n"
    "  holds it); without it, every user's. Exit status 0 when the database could be read (even\n"
    "  with no notes), 1 when not.\n";

}  // namespace

int notes(const Args& args) {
    if (wantsHelp(args, kUsage)) return 0;
    if (args.empty() || args[0] != "export") return badArguments("notes needs the export command", kUsage);
    std::string config, user;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option without a following value, or any other word, falls to the error branch.
        if ((a == "--config" || a == "--user") && i + 1 < args.size()) (a == "--config" ? config : user) = args[++i];
        else return badArguments("unexpected argument '" + a + "'", kUsage);
    }
    if (!useConfiguration(config)) return 2;
    ql::paths::prepare();
    // Checked before LessonNotes is used, so an unreadable database gives exit 1 instead of an
    // empty listing.
    if (!ql::LocalDatabase::shared()) {
        std::cerr << "qinglan-tool: cannot open the database of the data folder\n";
        return 1;
    }
    // Without --user the user string stays empty, and that is what ofUser receives.
    for (const auto& note : ql::LessonNotes::shared().ofUser(user)) {
        // A note is one line: tabs and line breaks written inside it become spaces.
        std::string text = note.text;
        // For example, a note "line one\nline two" prints as "line one line two".
        for (char& c : text)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        std::cout << note.lessonTitle << '\t' << ql::LessonNotes::timeText(note.position) << '\t' << text << '\n';
    }
    // Runs only after a successful open, once every note has been printed.
    ql::LocalDatabase::closeCleanly();
    return 0;
}

}  // namespace qltool
