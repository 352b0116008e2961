/*
 * Sends the next page of a list either as one ApiRequest or through StoredFirstRequest. Each send
 * cancels both paths first, so at most one answer for the list is on its way.
 */
#include "api/PagedRequest.h"

#include "platform/NetworkActivity.h"

namespace ql {

void PagedRequest::send(AnswerReceiver* receiver, Host host, bool serveStored) {
    cancel();
    request_ = ApiRequest::create();
    request_->setDelegate(receiver);
    request_->setServeStored(serveStored);
    NetworkActivity::on();
    request_->getUrl(Endpoints::apiUrl(host, file_, params()));
}

void PagedRequest::sendStoredFirst(AnswerReceiver* receiver, const std::vector<Host>& storedOn,
                                   StoredFirstRequest::Events events) {
    cancel();
    // Computed once so that the fresh address and every stored address name the same page.
    const std::string pageParams = params();
    std::vector<std::string> storedAs;
    for (Host h : storedOn) storedAs.push_back(Endpoints::apiUrl(h, file_, pageParams));
    storedFirst_.setEvents(std::move(events));
    storedFirst_.send(receiver, Endpoints::apiUrl(host_, file_, pageParams), storedAs);
}

void PagedRequest::cancel() {
    if (request_) request_->cancel();
    storedFirst_.cancel();
}

}  // namespace ql
