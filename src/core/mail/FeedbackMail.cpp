/*
 * Builds the feedback mail. It first checks that the typed text and the user id are UTF-8, then
 * fills the envelope's sender and its distinct recipients, then writes the header fields and the
 * body. plainTextBody picks the body's transfer encoding, and that choice is named in the header.
 */
#include "mail/FeedbackMail.h"

#include "platform/DateFormat.h"
#include "platform/UnicodeText.h"
#include "protocol/Envelope.h"

#include <algorithm>

namespace ql {

bool isBlankFeedback(std::string_view typed) { return isBlankText(typed); }

std::string feedbackSubject(std::time_t now, std::string_view userId) {
    // An empty user id puts kFeedbackGuest in the subject; the date is local, formatted as
    // yyyy/mm/dd.
    return "Iphone版青岚网校移动客户端反馈，" + DateFormat::formatLocal(now, "%Y/%m/%d") + "，" +
           std::string(userId.empty() ? std::string_view(kFeedbackGuest) : userId);
}

std::optional<MailMessage> composeFeedback(const MailSettings& settings, std::string_view typed,
                                           std::string_view userId, std::time_t now) {
    // Both values go into the message, which declares UTF-8 throughout.
    if (!Envelope::isValidUtf8(typed) || !Envelope::isValidUtf8(userId)) return std::nullopt;
    MailMessage mail;
    mail.sender = settings.mailbox;
    // To and the blind copy: the same recipient, which the envelope names once.
    for (const std::string& address : {settings.recipient, settings.recipient})
        if (std::find(mail.recipients.begin(), mail.recipients.end(), address) == mail.recipients.end())
            mail.recipients.push_back(address);

    // The body is made before the header because its transfer encoding is written in the header.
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
    // The empty line ends the header, and everything after it is the body.
    text += "\r\n";
    text += body.text;
    return mail;
}

}  // namespace ql
