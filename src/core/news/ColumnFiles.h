#pragma once
// The two column files in Documents: "plst_test.plist" (the subscribed news columns, in tab order,
// starting with 头条) and "plst_test2.plist" (the others). Each is a property-list array of texts.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::ColumnFiles {

inline constexpr const char* kSubscribed = "plst_test.plist";
inline constexpr const char* kOthers = "plst_test2.plist";

// The most a column file may hold: many times the shipped lists, which are about a kilobyte.
// Anything larger was not written by the app.
inline constexpr size_t kMaxFileBytes = 32 * 1024;

// Makes sure both files are there and readable. When either is missing or damaged (not a regular
// file, larger than kMaxFileBytes, or no property-list array), both are copied from the shipped
// defaults, so the pair is always replaced together; a damaged file is first kept aside as
// "<name>.corrupt-<time>", with a message on stderr. A file that cannot be read just now is left
// alone.
void ensure();
// The file's columns; none when it is missing or damaged.
std::vector<std::string> read(const char* name);
// Writes the file whole (atomically); false when it could not be written, or would be larger than
// kMaxFileBytes.
bool write(const char* name, const std::vector<std::string>& columns);

// The property-list array format. Reading takes time and memory in proportion to the text,
// whatever it holds.
std::optional<std::vector<std::string>> parse(std::string_view plist);
std::string format(const std::vector<std::string>& items);

}  // namespace ql::ColumnFiles
