#pragma once
// The address a service's authorisation page ends at. The page sends the browser there with the
// outcome in the query ("?code=…") or the fragment ("#access_token=…"); the app stops the browser
// at this address instead of loading it, and reads the outcome.

#include <map>
#include <string>
#include <string_view>

namespace ql {

class RedirectAddress {
public:
    explicit RedirectAddress(std::string address);
    const std::string& text() const { return address_; }

    // True when `url` is this address whatever query or fragment it carries. Scheme and host
    // compare without regard to case, and a trailing "/" does not count: "http://h:1/?code=C" is
    // at the address "http://h:1".
    bool matches(std::string_view url) const;

    // The fields of a URL's query and fragment together (a fragment field wins over a query one).
    static std::map<std::string, std::string> outcome(std::string_view url);

private:
    std::string address_;
    std::string normalised_;
};

}  // namespace ql
