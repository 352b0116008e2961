#pragma once
// A request that a screen holds as a member: one runs at a time (a new one cancels the one still
// running), and it is cancelled when the screen, and so the member, goes away, so that nothing is
// decoded or delivered for a screen that is gone. The network activity indicator is on exactly
// while it runs: switched on as it starts, off once as it ends (answered, failed or cancelled).
//
//   ScreenRequest request_;                                       // a member of the screen
//   request_.send(this, ql::Endpoints::apiUrl(host, file, params)); // answers for an AnswerReceiver
//   request_.load(request, [this](ql::HttpResult result) { ... });   // a plain HTTP answer
//   request_.deliver(settings, message, [this](const ql::MailResult& r) { ... });  // a mail
//   if (request_.isRunning()) ...

#include "platform/HttpTransport.h"

#include <functional>
#include <memory>
#include <string>

namespace ql {
class AnswerReceiver;
class ApiRequest;
class MailDelivery;
struct MailMessage;
struct MailResult;
struct MailSettings;
}  // namespace ql

namespace qlgui {

class ScreenRequest {
public:
    ScreenRequest();
    ~ScreenRequest();
    ScreenRequest(const ScreenRequest&) = delete;
    ScreenRequest& operator=(const ScreenRequest&) = delete;

    // A GET of the service address `url`, its answer decoded for `receiver` (the screen).
    void send(ql::AnswerReceiver* receiver, const std::string& url);
    // A plain HTTP request; `done` gets its result.
    void load(ql::HttpRequestSpec request, std::function<void(ql::HttpResult)> done);
    // A mail on its way to the relay; cancelling detaches it: the mail still goes, `done` never runs.
    void deliver(ql::MailSettings settings, ql::MailMessage message, std::function<void(const ql::MailResult&)> done);

    // Nothing of the running request reaches the screen any more.
    void cancel();
    bool isRunning() const;

private:
    // The plain request or the mail came to its end: it is no longer held.
    void ended();

    std::shared_ptr<ql::ApiRequest> request_;
    ql::HttpCallPtr call_;
    std::unique_ptr<ql::MailDelivery> delivery_;
};

}  // namespace qlgui
