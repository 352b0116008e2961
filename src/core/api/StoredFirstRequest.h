#pragma once
// A request whose last good answer is shown before the network is asked, so that what was read
// or fetched ahead opens at once on a stalled or missing network.
//
// The receiver gets the stored answer within send(), decoded as any answer, so that it is on the
// screen with the screen's first frame; the network is asked after that, and its fresh answer replaces the stored one when it comes. A failure, or a fresh answer that cannot be read (an error
// page, an empty object), leaves the stored answer where it is: the receiver hears nothing more and
// `failedOverStored` runs. With nothing stored it is a plain request: the network's answer or
// failure, never a stored one, so a refused connection fails at once and a stall after the silence
// limit.
//
// Each event runs before the callbacks of the answer it announces, so that the receiver knows
// which answer it is given.
//
//   request_.setEvents({.storedShown = ..., .freshArrived = ..., .failedOverStored = ...});
//   request_.send(this, url);                       // the stored copy of `url` first
//   request_.send(this, url, {url, otherHostUrl});  // or the newest of these stored copies

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql {

class StoredFirstRequest final : public AnswerReceiver {
public:
    struct Events {
        // The stored answer follows; it came at `storedAt`.
        std::function<void(std::time_t storedAt)> storedShown;
        // A readable answer of the network follows.
        std::function<void()> freshArrived;
        // The network failed, or answered what cannot be read, while a stored answer is shown:
        // nothing follows.
        std::function<void()> failedOverStored;
    };

    StoredFirstRequest() = default;
    ~StoredFirstRequest() override { cancel(); }
    StoredFirstRequest(const StoredFirstRequest&) = delete;
    StoredFirstRequest& operator=(const StoredFirstRequest&) = delete;

    void setEvents(Events events) { events_ = std::move(events); }
    // Asks the network for `url`; the newest readable answer stored for any of `storedAs` (the same
    // answer on other hosts; by default `url` itself) comes first. The network activity indicator is
    // on while the network is asked.
    void send(AnswerReceiver* receiver, const std::string& url) { send(receiver, url, {url}); }
    void send(AnswerReceiver* receiver, const std::string& url, const std::vector<std::string>& storedAs);
    // Nothing more reaches the receiver.
    void cancel();
    bool isLoading() const { return phase_ == Phase::Stored || (request_ && request_->isLoading()); }
    // What the receiver was given last is a stored answer (the fresh one has not replaced it).
    bool showsStored() const { return storedShown_; }

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<RecordList>& items) override;
    void getArrayClass(const RecordList& items) override;
    void getArrayHeadline(const RecordList& items) override;
    void getArrayGuokao(const RecordList& items) override;
    void getArrayXingce(const RecordList& items) override;
    void getArrayShenglun(const RecordList& items) override;
    void getArrayMianshi(const RecordList& items) override;
    void getArrayOrdernum(const RecordList& items) override;
    void getArrayUserInfo(const RecordList& items) override;
    void getDidFailWithError(const std::optional<HttpError>& error) override;

private:
    enum class Phase {
        Idle,
        Stored,     // the stored answer's callbacks are running
        Fresh,      // the network is asked; nothing of its answer has come yet
        Passing,    // the fresh answer is being handed on
        Dropping,   // the fresh answer is not handed on: the stored one stays
    };

    // Hands the stored answer on, then asks the network.
    void deliverStored(const std::string& body, std::time_t storedAt);
    void askNetwork();
    // The first callback of the network's answer decides whether it is handed on.
    bool pass(bool readable);
    template <typename Call>
    void forward(Call&& call);

    Events events_;
    DelegateRef receiver_;
    std::string url_;
    std::shared_ptr<ApiRequest> request_;
    Phase phase_ = Phase::Idle;
    bool storedShown_ = false;
    int generation_ = 0;
};

}  // namespace ql
