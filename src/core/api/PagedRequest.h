#pragma once
// The pages of one list on the service, asked for one after another. The screen's parameter
// string is made from the page part, which starts empty; an answer that says more follow appends
// "&page=N" to the page part (see Pager).

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "api/StoredFirstRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql {

class PagedRequest {
public:
    // Builds the whole parameter string from the page part.
    using Params = std::function<std::string(const std::string& pagePart)>;

    PagedRequest(Host host, std::string file, Params params)
        : host_(host), file_(std::move(file)), params_(std::move(params)) {}
    ~PagedRequest() { cancel(); }
    PagedRequest(const PagedRequest&) = delete;
    PagedRequest& operator=(const PagedRequest&) = delete;

    const std::string& file() const { return file_; }
    Host host() const { return host_; }
    // The parameter string of the next request, and the page it asks for.
    std::string params() const { return params_(pager_.params()); }
    // The address of the next request on the list's own host.
    std::string url() const { return Endpoints::apiUrl(host_, file_, params()); }
    int page() const { return pager_.page(); }
    bool isLoading() const { return (request_ && request_->isLoading()) || storedFirst_.isLoading(); }

    // Asks for the next page (again, after a failure) of the list's own host, or of `host`;
    // `receiver` gets the answer. Without `serveStored`, never a stored answer in its place.
    void send(AnswerReceiver* receiver) { send(receiver, host_); }
    void send(AnswerReceiver* receiver, Host host, bool serveStored = true);
    // Asks the list's own host for the next page, the newest stored copy of the page on any of
    // `storedOn` coming first; `events` tell the stored copy from the fresh page (see
    // StoredFirstRequest).
    void sendStoredFirst(AnswerReceiver* receiver, const std::vector<Host>& storedOn, StoredFirstRequest::Events events);
    void cancel();
    // Cancels what is on its way and goes back to the first page (another choice of list).
    void restart() {
        cancel();
        pager_.reset({});
    }
    // Where the list stands, to go back to when a refresh brought nothing.
    const Pager& pager() const { return pager_; }
    void setPager(Pager pager) {
        cancel();
        pager_ = std::move(pager);
    }
    // The whole answer came: the page part moves on, or back to the first page.
    void advance(const std::optional<nlohmann::json>& answer) { pager_.advance(answer.value_or(nlohmann::json())); }

private:
    Host host_;
    std::string file_;
    Params params_;
    Pager pager_;
    std::shared_ptr<ApiRequest> request_;
    StoredFirstRequest storedFirst_;
};

}  // namespace ql
