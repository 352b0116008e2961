#include "mail/FeedbackMail.h"

#include "platform/DateFormat.h"

#include <algorithm>

namespace ql {

namespace {

// The next code point of UTF-8 text, or the byte itself when no whole sequence starts there.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return c;
    }
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += n;
    return cp;
}

// White space and line ends, as Unicode has them (separators Zs, Zl, Zp and the controls
// among them).
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool isBlankFeedback(std::string_view typed) {
    for (size_t i = 0; i < typed.size();)
        if (!isWhiteSpace(nextCodePoint(typed, i))) return false;
    return true;
}

std::string feedbackSubject(std::time_t now, std::string_view userId) {
    return "Iphone版青岚网校移动客户端反馈，" + DateFormat::formatLocal(now, "%Y/%m/%d") + "，" +
           std::string(userId.empty() ? std::string_view(kFeedbackGuest) : userId);
}

MailMessage composeFeedback(const MailSettings& settings, std::string_view typed, std::string_view userId,
                            std::time_t now) {
    MailMessage mail;
    mail.sender = settings.mailbox;
    // To and the blind copy: the same recipient, which the envelope names once.
    for (const std::string& address : {settings.recipient, settings.recipient})
        if (std::find(mail.recipients.begin(), mail.recipients.end(), address) == mail.recipients.end())
            mail.recipients.push_back(address);

    PlainTextBody body = plainTextBody(typed);
    std::string& text = mail.text;
    text += headerField("Date", mailDate(now));
    text += headerField("From", settings.mailbox);
    text += headerField("To", settings.recipient);
    text += headerField("Subject", feedbackSubject(now, userId));
    text += headerField("Message-ID", newMessageId(settings.mailbox, now));
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: " + body.transferEncoding + "\r\n";
    text += "\r\n";
    text += body.text;
    return mail;
}

}  // namespace ql
