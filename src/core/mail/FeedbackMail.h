#pragma once
// The feedback mail: what the user typed on the feedback screen, sent to the school's feedback
// recipient from the feedback mailbox.
//
//   From: <mailbox>          To: <recipient>          (the blind copy is the recipient itself)
//   Subject: Iphone版青岚网校移动客户端反馈，<yyyy/MM/dd>，<user id, or 游客>
//   Content-Type: text/plain; charset=UTF-8, Content-Transfer-Encoding: 8bit (base64 only when a
//   line is too long for SMTP)
//
// The envelope names each distinct address once, so the blind copy to the recipient adds no
// second RCPT and the message carries no Bcc field.

#include "mail/MailMessage.h"
#include "mail/MailSettings.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ql {

// The alert texts of the feedback screen (no title, button "确定").
inline constexpr const char* kFeedbackBlankMessage = "请您输入反馈内容";
inline constexpr const char* kFeedbackSentMessage = "提交成功，谢谢支持!";
inline constexpr const char* kFeedbackFailedMessage = "提交失败，请重试!";
// Who the subject names when no user is logged in.
inline constexpr const char* kFeedbackGuest = "游客";

// True when the typed text holds nothing but white space: spaces, tabs, line ends, and the
// Unicode spaces (the ideographic space "　" among them). Such a text is not sent.
bool isBlankFeedback(std::string_view typed);

// The subject for the local date of `now` and a user id (the preference "userid"; empty: a guest).
std::string feedbackSubject(std::time_t now, std::string_view userId);

// The whole message for `typed`, sent at `now` by `userId` (empty: a guest). Nothing when the
// text or the user id is not UTF-8: the message says it is, and it is not sent with a lie.
std::optional<MailMessage> composeFeedback(const MailSettings& settings, std::string_view typed,
                                           std::string_view userId, std::time_t now);

}  // namespace ql
