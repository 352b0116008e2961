#pragma once
// A request that a screen holds as a member: one runs at a time (a new one cancels the one still
// running), and it is cancelled when the screen, and so the member, goes away, so that nothing is
// decoded or delivered for a screen that is gone. The network activity indicator is on exactly
// while it runs: switched on as it starts, off once as it ends (answered, failed or cancelled).
//
//   ScreenRequest request_;                                       // a member of the screen
//   request_.send(this, ql::Endpoints::apiUrl(host, file, params)); // answers for an AnswerReceiver
//   request_.sendStoredFirst(this, url, this);                     // the stored answer first, marked
//   request_.load(request, [this](ql::HttpResult result) { ... });   // a plain HTTP answer
//   request_.deliver(settings, message, [this](const ql::MailResult& r) { ... });  // a mail
//   if (request_.isRunning()) ...

#include "platform/HttpTransport.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql {
class AnswerReceiver;
class ApiRequest;
class MailDelivery;
class StoredFirstRequest;
struct MailMessage;
struct MailResult;
struct MailSettings;
}  // namespace ql

namespace qlgui {

class OfflineMarker;

class ScreenRequest {
public:
    ScreenRequest();
    ~ScreenRequest();
    ScreenRequest(const ScreenRequest&) = delete;
    ScreenRequest& operator=(const ScreenRequest&) = delete;

    // A GET of the service address `url`, its answer decoded for `receiver` (the screen).
    void send(ql::AnswerReceiver* receiver, const std::string& url);
    // The same, with the last good answer stored for `url` (the newest of `storedAs`, when given)
    // shown first and then replaced by the network's (see StoredFirstRequest). While a stored answer
    // is on show, `area` is marked from `markTop` down (OfflineMarker); a failure leaves it there
    // with a short notice, and `receiver` hears nothing of it.
    void sendStoredFirst(ql::AnswerReceiver* receiver, const std::string& url, QWidget* area, int markTop = 0,
                         std::vector<std::string> storedAs = {});
    // The network's answer or failure only, never a stored answer in its place: a refresh, which
    // must not pass a stored answer off as new. A readable answer takes the mark away.
    void sendFresh(ql::AnswerReceiver* receiver, const std::string& url);
    // The answer on show is a stored one.
    bool showsStored() const;
    // A plain HTTP request; `done` gets its result.
    void load(ql::HttpRequestOptions request, std::function<void(ql::HttpResult)> done);
    // A mail on its way to the relay; cancelling detaches it: the mail still goes, `done` never runs.
    void deliver(ql::MailSettings settings, ql::MailMessage message, std::function<void(const ql::MailResult&)> done);

    // Nothing of the running request reaches the screen any more.
    void cancel();
    bool isRunning() const;

private:
    // The stored-first request, its events marking `area`.
    ql::StoredFirstRequest& storedFirst(QWidget* area, int markTop);
    // An API request; without `serveStored`, never a stored answer in place of the network's.
    void sendPlain(ql::AnswerReceiver* receiver, const std::string& url, bool serveStored);
    // The plain request or the mail came to its end: it is no longer held.
    void ended();

    std::shared_ptr<ql::ApiRequest> request_;
    std::unique_ptr<ql::StoredFirstRequest> storedFirst_;
    QPointer<OfflineMarker> marker_;
    ql::HttpCallPtr call_;
    std::unique_ptr<ql::MailDelivery> delivery_;
};

}  // namespace qlgui
