/*
 * Normalises URLs to compare them with the redirect address, and merges a URL's query and fragment
 * into one field map.
 */
#include "share/RedirectAddress.h"

#include "share/FormFields.h"

#include <cctype>

namespace ql {

namespace {

// The address without query and fragment, its scheme and host in lower case, with no trailing "/".
std::string normalise(std::string_view url) {
    std::string out(url.substr(0, url.find_first_of("?#")));
    size_t schemeEnd = out.find("://");
    size_t hostEnd = schemeEnd == std::string::npos ? out.size() : out.find('/', schemeEnd + 3);
    if (hostEnd == std::string::npos) hostEnd = out.size();
    for (size_t i = 0; i < hostEnd; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

RedirectAddress::RedirectAddress(std::string address) : address_(std::move(address)), normalised_(normalise(address_)) {}

// An address that normalises to empty matches nothing.
bool RedirectAddress::matches(std::string_view url) const { return !normalised_.empty() && normalise(url) == normalised_; }

std::map<std::string, std::string> RedirectAddress::outcome(std::string_view url) {
    size_t hash = url.find('#');
    std::string_view beforeHash = url.substr(0, hash);
    size_t question = beforeHash.find('?');
    // Query fields are read first, then fragment fields overwrite any field with the same name.
    auto fields = question == std::string_view::npos ? std::map<std::string, std::string>() : formFields(beforeHash.substr(question + 1));
    if (hash != std::string_view::npos)
        for (auto& [name, value] : formFields(url.substr(hash + 1))) fields[name] = value;
    return fields;
}

}  // namespace ql
