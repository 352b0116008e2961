#pragma once
// Form fields as the sharing services take and give them: "name=value&..." with every name and
// value percent-encoded, in request bodies, query strings and the fragments of redirects.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql {

using FormList = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=%E5%88%86": ASCII letters and digits stay, every other byte is escaped.
std::string formEncode(const FormList& fields);

// The fields of a query or fragment text ("+" reads as a space). A field whose escapes are
// broken is left out; of a repeated name the last value counts.
std::map<std::string, std::string> formFields(std::string_view text);

}  // namespace ql
