#pragma once
// An e-mail on its way to the relay, and the pieces a plain-text message is made of.
//
// The message text is what goes after DATA, exactly: header fields, a blank line and the body,
// every line ended by CRLF (the SMTP client stuffs leading dots on the wire; the relay removes
// them again). Header values that are not plain ASCII are written as RFC 2047 encoded words.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

struct MailMessage {
    std::string sender;                   // envelope sender (MAIL FROM)
    std::vector<std::string> recipients;  // envelope recipients (RCPT TO), each address once
    std::string text;                     // the whole message, CRLF line ends
};

// One header field, ended by CRLF: "Name: value" as it is when the value is printable ASCII and
// the line short; otherwise the value as UTF-8 "B" encoded words of at most 75 characters, each
// holding whole characters, folded onto continuation lines of at most 76 characters. A value
// holding CR or LF is always encoded, so it can never start a header field of its own.
std::string headerField(std::string_view name, std::string_view value);

struct PlainTextBody {
    std::string transferEncoding;  // "8bit", or "base64" when a line would not fit SMTP's 998 octets
    std::string text;              // the body as it goes into the message, CRLF line ends, ending in CRLF
};
// The body of a text/plain; charset=UTF-8 part holding `typed`: its line ends (LF, CR or CRLF)
// become CRLF, and the text ends with one.
PlainTextBody plainTextBody(std::string_view typed);

// The Date header's value for a moment, in local time: "Wed, 05 Mar 2014 12:00:00 +0800".
std::string mailDate(std::time_t when);

// A new, unique Message-ID value: "<random.seconds@domain of the sender>".
std::string newMessageId(std::string_view senderAddress, std::time_t when);

}  // namespace ql
