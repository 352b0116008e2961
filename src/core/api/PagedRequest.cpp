#include "api/PagedRequest.h"

#include "platform/NetworkActivity.h"

namespace ql {

void PagedRequest::send(AnswerReceiver* receiver, Host host) {
    cancel();
    request_ = ApiRequest::create();
    request_->setDelegate(receiver);
    NetworkActivity::on();
    request_->getUrl(Endpoints::apiUrl(host, file_, params()));
}

void PagedRequest::cancel() {
    if (request_) request_->cancel();
}

}  // namespace ql
