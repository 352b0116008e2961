/*
 * Reads, writes and restores the two column files, each a property-list array of texts. parse
 * takes the string elements between the first "<array>" and the last "</array>" and unescapes
 * them. format writes the texts back one per line, with &, < and > escaped. ensure checks both
 * files and, when either is missing or damaged, keeps a damaged one aside and copies both shipped
 * files over. read and write work on the Documents copies, both bounded by kMaxFileBytes.
 */
#include "news/ColumnFiles.h"

#include "platform/FileUtil.h"
#include "platform/Resources.h"
#include "platform/SandboxPaths.h"

#include <algorithm>
#include <iostream>

namespace ql::ColumnFiles {

namespace {

std::string unescape(std::string_view s) {
    // Only these five entities are decoded; any other '&' is copied as it stands.
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string out;
    out.reserve(s.size());
    for (size_t at = 0; at < s.size();) {
        // The table is searched only at a '&'; any other character is copied one at a time.
        const auto* entity = s[at] != '&' ? std::end(kEntities)
                                          : std::find_if(std::begin(kEntities), std::end(kEntities),
                                                         [&](const auto& e) { return s.substr(at).starts_with(e.first); });
        if (entity == std::end(kEntities)) {
            out += s[at++];
        } else {
            out += entity->second;
            // Decoded text is not scanned again, so "&amp;lt;" becomes "&lt;", not "<".
            at += entity->first.size();
        }
    }
    return out;
}

std::string escape(const std::string& s) {
    // Quotes are left as they are and unescape reads them back unchanged, so parse(format(items))
    // gives the same texts.
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

enum class Condition { Good, Missing, Damaged, Unreadable };

Condition conditionOf(const std::filesystem::path& file) {
    FileProblem problem{};
    auto text = readRegularFile(file, kMaxFileBytes, &problem);
    if (text) return parse(*text) ? Condition::Good : Condition::Damaged;
    if (problem == FileProblem::Missing) return Condition::Missing;
    // Any other reported problem counts as damaged, so the file is kept aside and replaced.
    return problem == FileProblem::CannotRead ? Condition::Unreadable : Condition::Damaged;
}

}  // namespace

std::optional<std::vector<std::string>> parse(std::string_view plist) {
    auto open = plist.find("<array>");
    auto close = plist.rfind("</array>");
    // An array that holds no strings parses as an empty list, not as damaged.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    // 7 is the length of "<array>".
    const std::string_view body = plist.substr(open + 7, close - open - 7);
    // Every "<string>text</string>" (text without "<") and "<string/>" (white space allowed before
    // the slash), in order; anything else between them is passed over. One scan, no backtracking:
    // each "<string" looks ahead only as far as the next "<" or the end of its white space.
    constexpr std::string_view kOpen = "<string", kClose = "</string>", kSpace = " \t\n\v\f\r";
    std::vector<std::string> items;
    for (size_t at = body.find(kOpen); at != std::string_view::npos; at = body.find(kOpen, at)) {
        const std::string_view rest = body.substr(at + kOpen.size());
        if (rest.starts_with('>')) {
            const size_t end = rest.find('<', 1);
            if (end != std::string_view::npos && rest.substr(end).starts_with(kClose)) {
                items.push_back(unescape(rest.substr(1, end - 1)));
                // This skips the whole element: for "<string>ab</string>", end is 3 and at moves 7
                // + 3 + 9 = 19, the element's length.
                at += kOpen.size() + end + kClose.size();
                continue;
            }
        } else if (const size_t slash = rest.find_first_not_of(kSpace);
                   slash != std::string_view::npos && rest.substr(slash).starts_with("/>")) {
            items.emplace_back();
            // For "<string />", slash is 1 and at moves 7 + 1 + 2 = 10 past the element.
            at += kOpen.size() + slash + 2;
            continue;
        }
        // Anything else that begins with "<string", such as "<strings>" or an element whose text
        // holds "<", is passed over one character at a time.
        ++at;
    }
    return items;
}

std::string format(const std::vector<std::string>& items) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    for (const auto& i : items) out += "\t<string>" + escape(i) + "</string>\n";
    return out + "</array>\n</plist>\n";
}

void ensure() {
    const auto docs = paths::documents();
    bool restore = false;
    // Both files are checked even after the first needs restoring, so a damaged second file is
    // still kept aside.
    for (const char* name : {kSubscribed, kOthers}) {
        const auto file = docs / name;
        switch (conditionOf(file)) {
            // An unreadable file does not set restore by itself.
            case Condition::Good: case Condition::Unreadable: break;
            case Condition::Missing: restore = true; break;
            case Condition::Damaged:
                restore = true;
                // keepAside is called before the restore below writes to the same name.
                std::cerr << "columns: " << file.string() << " is damaged; kept it as " << keepAside(file).string()
                          << " and took the shipped columns\n";
                break;
        }
    }
    if (!restore) return;
    for (const char* name : {kSubscribed, kOthers}) {
        // When a shipped file cannot be read, that Documents file is left as it was.
        if (auto text = readWholeFile(Resources::path(name))) writeFileAtomically(docs / name, *text);
    }
}

std::vector<std::string> read(const char* name) {
    auto text = readRegularFile(paths::documents() / name, kMaxFileBytes);
    if (!text) return {};
    // Text that does not parse reads as no columns, the same as a missing file.
    return parse(*text).value_or(std::vector<std::string>{});
}

bool write(const char* name, const std::vector<std::string>& columns) {
    const std::string text = format(columns);
    // The size is checked before writing, so a list that is too large leaves the old file
    // untouched.
    return text.size() <= kMaxFileBytes && writeFileAtomically(paths::documents() / name, text);
}

}  // namespace ql::ColumnFiles
