/*
 * Encodes name-value pairs as form text, escaping each part with percentEncodeAll, and splits such
 * text back into a map, decoding each part with percentDecodeStrict.
 */
#include "share/FormFields.h"

#include "payment/PaymentSignature.h"

namespace ql {

std::string formEncode(const FormList& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncodeAll(name) + "=" + percentEncodeAll(value);
    }
    return out;
}

std::map<std::string, std::string> formFields(std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        size_t end = text.find('&');
        std::string item(text.substr(0, end));
        // The last item has no '&', so text becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empty items, such as the one in "a=1&&b=2", are skipped.
        if (item.empty()) continue;
        // Plus signs are replaced before decoding, so "%2B" still decodes to a literal plus.
        for (char& c : item)
            if (c == '+') c = ' ';
        size_t eq = item.find('=');
        auto name = percentDecodeStrict(std::string_view(item).substr(0, eq));
        // A field without '=' gets an empty value: "flag" gives {"flag", ""}.
        auto value = percentDecodeStrict(eq == std::string::npos ? std::string_view() : std::string_view(item).substr(eq + 1));
        if (name && value && !name->empty()) out[*name] = *value;
    }
    return out;
}

}  // namespace ql
