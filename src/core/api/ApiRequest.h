#pragma once
// The single-use API client: one GET of a complete service address, decoded into records and
// delivered to the delegate on the main queue.
//
//   auto request = ApiRequest::create();
//   request->setDelegate(this);
//   NetworkActivity::on();
//   request->getUrl(url);            // returns at once; the request keeps itself alive
//   ...
//   request->cancel();               // no callback follows
//
// Whoever sends a request switches the network activity indicator on; the request switches it
// off once as it ends, however it ends: answered, failed or cancelled (screens send theirs
// through the kit's ScreenRequest, which does both).
//
// A delegate that is destroyed is never called; a screen still cancels its requests when it
// goes away so that nothing is decoded for nobody.

#include "api/AnswerReceiver.h"
#include "platform/HttpTransport.h"

#include <memory>
#include <optional>
#include <string>

namespace ql {

class ApiRequest : public std::enable_shared_from_this<ApiRequest> {
public:
    static std::shared_ptr<ApiRequest> create();
    virtual ~ApiRequest();

    void setDelegate(AnswerReceiver* delegate) { delegate_ = DelegateRef(delegate); }
    void setIdentify(std::string identify) { identify_ = std::move(identify); }
    // false: the network's answer or failure, never the stored answer in its place.
    void setServeStored(bool serve) { serveStored_ = serve; }
    void getUrl(const std::string& url);
    void cancel();

    // The request for an enciphered answer: bodies up to kMaxAnswerBytes, stored in the response
    // cache only when they open to an answer object.
    static HttpRequestOptions requestFor(std::string url);

    const std::optional<RecordList>& classItems() const { return classItems_; }
    const std::string& urlString() const { return urlString_; }
    const std::string& identify() const { return identify_; }
    AnswerReceiver* delegate() const { return delegate_.get(); }
    bool isLoading() const { return connect_ != nullptr; }

protected:
    ApiRequest() = default;
    // How a transport failure reaches the delegate.
    virtual void reportFailure(const HttpError& error);

    std::string dataSource_;
    std::optional<RecordList> classItems_;
    DelegateRef delegate_;
    std::string urlString_;
    std::string identify_;
    HttpCallPtr connect_;
    bool serveStored_ = true;

private:
    void finished(HttpResult result);
};

// Differs only in how a network failure is reported: getJson with nothing, then getArray with
// the (absent) records, as the offline download expects.
class OfflineApiRequest : public ApiRequest {
public:
    static std::shared_ptr<OfflineApiRequest> create();

protected:
    OfflineApiRequest() = default;
    void reportFailure(const HttpError& error) override;
};

}  // namespace ql
