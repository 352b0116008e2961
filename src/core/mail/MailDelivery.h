#pragma once
// Delivering a message to the SMTP relay of the mail settings, with libcurl's SMTP client:
//
//  - STARTTLS is required: a relay that does not offer it fails the delivery before anything is
//    said that matters, so the password never travels in the clear;
//  - the relay's certificate is verified (peer and host name) against settings.caCert, or the
//    system's trusted certificates when that is empty;
//  - the client logs in with settings.mailbox and settings.password;
//  - connecting is bounded by settings.connectTimeout, and the whole delivery, up to the closed
//    connection, by settings.timeout: a relay that stalls at any point holds it no longer.
//
// Blocking:
//   ql::MailResult r = ql::deliverMail(settings, message);   // never on the GUI thread
//
// In the background (the feedback screen):
//   if (ql::isBlankFeedback(typed)) { showAlert(ql::kFeedbackBlankMessage); return; }
//   auto message = ql::composeFeedback(ql::MailSettings::current(), typed, userIdOrEmpty, std::time(nullptr));
//   if (!message) { showAlert(ql::kFeedbackFailedMessage); return; }     // not UTF-8 text
//   delivery_ = ql::deliverMailInBackground(ql::MailSettings::current(), std::move(*message),
//       [this](const ql::MailResult& r) {                   // on the main queue's thread
//           delivery_.reset();
//           showAlert(r.ok ? ql::kFeedbackSentMessage : ql::kFeedbackFailedMessage);
//       });
//   ...
//   // The screen closes while the mail is on its way: the mail still goes out, but `done` will
//   // never run. Destroying the handle does the same.
//   delivery_->detach();

#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "platform/MainQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace ql {

struct MailResult {
    bool ok = false;          // the relay accepted the message
    std::string lastReply;    // the relay's last reply line, e.g. "250 2.0.0 Ok: queued as 7"
                              // (empty when it never answered)
    std::string error;        // why the delivery failed, readable; empty when ok
};

// Delivers `message` and returns when the relay has accepted or refused it, or it failed.
// Safe on any thread but the GUI's, any number at once.
MailResult deliverMail(const MailSettings& settings, const MailMessage& message);

// A delivery running on a thread of its own.
class MailDelivery {
public:
    virtual ~MailDelivery() = default;  // detaches
    // After detach() returns, `done` never runs and the main queue is never touched for this
    // delivery; the delivery itself goes on to its end. Call it on the queue's thread.
    virtual void detach() = 0;
};

// Starts delivering on a new thread and returns at once; `done` runs once on `queue` with the
// result, unless the returned handle was detached (or destroyed) first. `queue` must outlive the
// delivery unless the handle is detached before it goes (the app's main queue always does).
std::unique_ptr<MailDelivery> deliverMailInBackground(MailSettings settings, MailMessage message,
                                                      std::function<void(const MailResult&)> done,
                                                      MainQueue& queue = MainQueue::main());

}  // namespace ql
