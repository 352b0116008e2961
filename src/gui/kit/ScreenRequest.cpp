/*
 * Holds the API request, the stored-first request, the plain HTTP call and the mail delivery
 * behind one member. Every start first calls cancel(). ended() releases the HTTP call or the
 * delivery and switches the indicator off only if one was still held.
 */
#include "kit/ScreenRequest.h"

#include "api/ApiRequest.h"
#include "api/StoredFirstRequest.h"
#include "kit/OfflineMarker.h"
#include "mail/MailDelivery.h"
#include "platform/NetworkActivity.h"

namespace qlgui {

ScreenRequest::ScreenRequest() = default;
ScreenRequest::~ScreenRequest() { cancel(); }

// The API request switches the indicator off itself as it ends (see ApiRequest).
void ScreenRequest::send(ql::AnswerReceiver* receiver, const std::string& url) { sendPlain(receiver, url, true); }

void ScreenRequest::sendPlain(ql::AnswerReceiver* receiver, const std::string& url, bool serveStored) {
    cancel();
    request_ = ql::ApiRequest::create();
    request_->setDelegate(receiver);
    request_->setServeStored(serveStored);
    ql::NetworkActivity::on();
    request_->getUrl(url);
}

void ScreenRequest::sendStoredFirst(ql::AnswerReceiver* receiver, const std::string& url, QWidget* area, int markTop,
                                    std::vector<std::string> storedAs) {
    cancel();
    // With no stored names given, the answer is stored and looked up under the request's own URL.
    if (storedAs.empty()) storedAs.push_back(url);
    storedFirst(area, markTop).send(receiver, url, storedAs);
}

// Through the stored-first request once there is one, so that a fresh answer takes its mark away.
void ScreenRequest::sendFresh(ql::AnswerReceiver* receiver, const std::string& url) {
    if (!storedFirst_) return sendPlain(receiver, url, false);
    cancel();
    storedFirst_->send(receiver, url, {});
}

ql::StoredFirstRequest& ScreenRequest::storedFirst(QWidget* area, int markTop) {
    // The request is made once and reused, so `area` and `markTop` from later calls are ignored.
    // The marker is made in the same step.
    if (storedFirst_) return *storedFirst_;
    storedFirst_ = std::make_unique<ql::StoredFirstRequest>();
    marker_ = new OfflineMarker(area, markTop);
    storedFirst_->setEvents(marker_->events());
    return *storedFirst_;
}

bool ScreenRequest::showsStored() const { return marker_ && marker_->showsStored(); }

// `done` never runs once this member is gone: cancel() has run first.
void ScreenRequest::load(ql::HttpRequestOptions request, std::function<void(ql::HttpResult)> done) {
    cancel();
    ql::NetworkActivity::on();
    call_ = ql::httpLoad(std::move(request), [this, done = std::move(done)](ql::HttpResult result) {
        // ended() runs before done. This means the indicator is already off when done runs. It
        // also means that a new load started inside done is not released by a reset that comes
        // afterwards.
        ended();
        done(std::move(result));
    });
}

void ScreenRequest::deliver(ql::MailSettings settings, ql::MailMessage message,
                            std::function<void(const ql::MailResult&)> done) {
    cancel();
    ql::NetworkActivity::on();
    delivery_ = ql::deliverMailInBackground(std::move(settings), std::move(message),
                                            [this, done = std::move(done)](const ql::MailResult& result) {
                                                ended();
                                                done(result);
                                            });
}

void ScreenRequest::cancel() {
    if (request_) {
        request_->cancel();
        request_.reset();
    }
    if (storedFirst_) storedFirst_->cancel();
    if (call_) call_->cancel();
    if (delivery_) delivery_->detach();
    // Switches the indicator off for an HTTP call or delivery that is cancelled while still held.
    ended();
}

void ScreenRequest::ended() {
    // Returns early when nothing is held. Each on from load or deliver is then matched by one off,
    // even when cancel() comes after the call has already ended.
    if (!call_ && !delivery_) return;
    call_.reset();
    delivery_.reset();
    ql::NetworkActivity::off();
}

bool ScreenRequest::isRunning() const {
    // Running means the API or stored-first request reports loading, or an HTTP call or mail is
    // still held.
    return (request_ && request_->isLoading()) || (storedFirst_ && storedFirst_->isLoading()) || call_ || delivery_;
}

}  // namespace qlgui
