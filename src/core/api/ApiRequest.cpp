#include "api/ApiRequest.h"

#include "api/ResponseDecoder.h"
#include "api/StoredAnswer.h"
#include "platform/NetworkActivity.h"

namespace ql {

std::shared_ptr<ApiRequest> ApiRequest::create() {
    return std::shared_ptr<ApiRequest>(new ApiRequest());
}

std::shared_ptr<OfflineApiRequest> OfflineApiRequest::create() {
    return std::shared_ptr<OfflineApiRequest>(new OfflineApiRequest());
}

ApiRequest::~ApiRequest() = default;

HttpRequestOptions ApiRequest::requestFor(std::string url) {
    HttpRequestOptions options;
    options.url = std::move(url);
    options.maxBodyBytes = kMaxAnswerBytes;
    options.storeOnlyIf = [](std::string_view body) { return StoredAnswer::openBody(body).has_value(); };
    return options;
}

void ApiRequest::getUrl(const std::string& url) {
    urlString_ = url;
    dataSource_.clear();
    // The call holds the request until it ends: a screen may drop its own reference at once.
    HttpRequestOptions request = requestFor(url);
    request.serveStored = serveStored_;
    connect_ = httpLoad(std::move(request), [self = shared_from_this()](HttpResult result) {
        self->finished(std::move(result));
    });
}

void ApiRequest::cancel() {
    if (!connect_) return;
    connect_->cancel();
    connect_.reset();
    NetworkActivity::off();
}

void ApiRequest::finished(HttpResult result) {
    connect_.reset();
    // Before any callback, which may send the next request.
    NetworkActivity::off();
    if (result.error) {
        reportFailure(*result.error);
        return;
    }
    // The HTTP status is not looked at: an error page is decoded like any answer.
    dataSource_ = std::move(result.response.body);
    ResponseDecoder::decode(dataSource_, identify_, delegate_, classItems_);
}

void ApiRequest::reportFailure(const HttpError& error) {
    if (AnswerReceiver* d = delegate_.get()) d->getDidFailWithError(error);
}

void OfflineApiRequest::reportFailure(const HttpError&) {
    dataSource_.clear();
    if (AnswerReceiver* d = delegate_.get()) d->getJson(std::nullopt);
    if (AnswerReceiver* d = delegate_.get()) d->getArray(classItems_);
}

}  // namespace ql
