// Fuzz target: any bytes as what a user types into the feedback screen, and as the user id the
// subject names (the first byte says how many of the following bytes are the user id). The
// message has CRLF line ends only, lines SMTP carries (998 octets at most), exactly the fixed
// header fields in their order, so that nothing typed can add one, and its subject and body
// decode back to what was given.

#include "FuzzCheck.h"
#include "mail/FeedbackMail.h"
#include "platform/Base64.h"
#include "protocol/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The typed text with each line end (CRLF, CR or LF) as CRLF, ending in one.
std::string withCrlf(std::string_view typed) {
    std::string out;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == '\r' || typed[i] == '\n') {
            out += "\r\n";
            if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
        } else {
            out += typed[i];
        }
    }
    if (!out.ends_with("\r\n")) out += "\r\n";
    return out;
}

// Decodes a header value of "=?UTF-8?B?...?=" words (separated by white space), or gives it as it is.
std::string decodedValue(std::string_view value) {
    constexpr std::string_view open = "=?UTF-8?B?", close = "?=";
    if (!value.starts_with(open)) return std::string(value);
    std::string out;
    for (size_t at = 0; at < value.size();) {
        const size_t end = std::min(value.find(' ', at), value.size());
        const std::string_view word = value.substr(at, end - at);
        qlfuzz::require(word.starts_with(open) && word.ends_with(close), "an encoded header holds only encoded words");
        const auto bytes = ql::base64Decode(word.substr(open.size(), word.size() - open.size() - close.size()));
        qlfuzz::require(bytes.has_value(), "encoded words hold Base64");
        out += *bytes;
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t idLength = input.empty() ? 0 : std::min<size_t>(static_cast<uint8_t>(input[0]) % 64, input.size() - 1);
    const std::string_view userId = input.substr(input.empty() ? 0 : 1, idLength);
    const std::string_view typed = input.substr(std::min(input.size(), 1 + idLength));
    const std::time_t now = 1'790'000'000;
    const auto mail = ql::composeFeedback(ql::MailSettings{}, typed, userId, now);
    // Text that is not UTF-8 makes no message at all; any other text makes one.
    qlfuzz::require(mail.has_value() == (ql::Envelope::isValidUtf8(typed) && ql::Envelope::isValidUtf8(userId)),
                    "a message exactly when the text and the user id are UTF-8");
    if (!mail) return 0;
    const std::string& text = mail->text;

    // Lines: CRLF only, none too long for SMTP.
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        qlfuzz::require(end != std::string::npos, "the message ends with CRLF");
        const std::string_view line = std::string_view(text).substr(start, end - start);
        qlfuzz::require(line.find_first_of("\r\n") == std::string_view::npos, "no CR or LF but in CRLF");
        qlfuzz::require(line.size() <= 998, "lines of at most 998 octets");
        lines.push_back(line);
        start = end + 2;
    }

    // The header: fields and their continuation lines, up to the first empty line.
    std::vector<std::pair<std::string, std::string>> fields;
    size_t line = 0;
    for (; line < lines.size() && !lines[line].empty(); ++line) {
        if (lines[line].front() == ' ' || lines[line].front() == '\t') {
            qlfuzz::require(!fields.empty(), "a continuation follows a field");
            fields.back().second += lines[line];
            continue;
        }
        const size_t colon = lines[line].find(':');
        qlfuzz::require(colon != std::string_view::npos, "a header line is a field");
        fields.emplace_back(lines[line].substr(0, colon), lines[line].substr(colon + 1));
    }
    qlfuzz::require(line < lines.size(), "an empty line ends the header");
    static const char* const kNames[] = {"Date",         "From",         "To",           "Subject",
                                         "Message-ID",   "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};
    qlfuzz::require(fields.size() == std::size(kNames), "eight header fields");
    for (size_t i = 0; i < fields.size(); ++i) qlfuzz::require(fields[i].first == kNames[i], "the fixed header fields in order");
    for (auto& [name, value] : fields) {
        qlfuzz::require(value.starts_with(' '), "a space after each field name");
        value.erase(0, 1);
    }
    qlfuzz::require(decodedValue(fields[3].second) == ql::feedbackSubject(now, userId), "the subject decodes back");

    // The body.
    const std::string body = text.substr(text.find("\r\n\r\n") + 4);
    const std::string& encoding = fields[7].second;
    if (encoding == "8bit") {
        qlfuzz::require(body.find('\0') == std::string::npos, "no NUL in an 8bit body");
        qlfuzz::require(body == withCrlf(typed), "the body is the typed text");
    } else {
        qlfuzz::require(encoding == "base64", "8bit or base64");
        std::string joined;
        for (size_t i = line + 1; i < lines.size(); ++i) joined += lines[i];
        qlfuzz::require(ql::base64Decode(joined) == withCrlf(typed), "the body decodes to the typed text");
    }
    return 0;
}
