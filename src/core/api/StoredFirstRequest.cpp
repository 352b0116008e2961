/*
 * Shows a stored answer first, then asks the network, and filters the network's answer so that a
 * failure or an unreadable answer cannot replace a stored answer already on screen. send() cancels
 * any earlier request, then either decodes the newest stored body through this object's own
 * callbacks or asks the network at once. Each callback passes through pass(), whose phase decides
 * whether it reaches the receiver, and through forward(), which drops it once the receiver is
 * gone. The generation counter, raised by cancel(), lets deliverStored notice a send or cancel
 * made from inside a callback.
 */
#include "api/StoredFirstRequest.h"

#include "api/ResponseDecoder.h"
#include "api/StoredAnswer.h"
#include "platform/NetworkActivity.h"

namespace ql {

void StoredFirstRequest::send(AnswerReceiver* receiver, const std::string& url, const std::vector<std::string>& storedAs) {
    // Raising the generation here means a deliverStored still running from an earlier send will
    // not go on to ask the network.
    cancel();
    receiver_ = DelegateRef(receiver);
    url_ = url;
    storedShown_ = false;
    auto kept = StoredAnswer::newest(storedAs);
    // With nothing stored, storedShown_ stays false, so pass() hands a failure or an unreadable
    // answer on as a plain request would.
    if (kept) deliverStored(kept->body, kept->storedAt);
    else askNetwork();
}

void StoredFirstRequest::deliverStored(const std::string& body, std::time_t storedAt) {
    const int generation = generation_;
    WeakRef<StoredFirstRequest> self(this);
    phase_ = Phase::Stored;
    storedShown_ = true;
    if (events_.storedShown) events_.storedShown(storedAt);
    std::optional<RecordList> items;
    // This object is the delegate here, so the decoded callbacks come back through getJson or
    // getArray and then pass(). While phase_ is Stored, pass() lets each one through.
    ResponseDecoder::decode(body, {}, DelegateRef(this), items);
    // A callback may have sent again, cancelled, or taken this request away with its screen.
    if (self.get() && generation_ == generation) askNetwork();
}

void StoredFirstRequest::askNetwork() {
    phase_ = Phase::Fresh;
    request_ = ApiRequest::create();
    request_->setDelegate(this);
    request_->setServeStored(false);
    NetworkActivity::on();
    request_->getUrl(url_);
}

void StoredFirstRequest::cancel() {
    ++generation_;
    phase_ = Phase::Idle;
    if (request_) request_->cancel();
    request_.reset();
}

bool StoredFirstRequest::pass(bool readable) {
    switch (phase_) {
    case Phase::Stored:
    case Phase::Passing:
        return true;
    case Phase::Fresh:
        // Only the first callback of a fresh answer sees Fresh. It sets Dropping or Passing, and
        // every later callback of that answer follows the same choice. For example, a failure
        // after a stored answer sets Dropping, and the rest return false.
        if (storedShown_ && !readable) {
            phase_ = Phase::Dropping;
            if (events_.failedOverStored) events_.failedOverStored();
            return false;
        }
        phase_ = Phase::Passing;
        if (readable) {
            storedShown_ = false;
            if (events_.freshArrived) events_.freshArrived();
        }
        return true;
    default:
        return false;
    }
}

template <typename Call>
void StoredFirstRequest::forward(Call&& call) {
    if (AnswerReceiver* receiver = receiver_.get()) call(*receiver);
}

void StoredFirstRequest::getJson(const std::optional<nlohmann::json>& answer) {
    // Readable means a non-empty JSON object. getArray always counts as readable, and
    // getDidFailWithError never does.
    if (pass(answer && answer->is_object() && !answer->empty())) forward([&](AnswerReceiver& r) { r.getJson(answer); });
}

void StoredFirstRequest::getArray(const std::optional<RecordList>& items) {
    if (pass(true)) forward([&](AnswerReceiver& r) { r.getArray(items); });
}

void StoredFirstRequest::getDidFailWithError(const std::optional<HttpError>& error) {
    if (pass(false)) forward([&](AnswerReceiver& r) { r.getDidFailWithError(error); });
}

#define QL_FORWARD_RECORDS(name)                                                    \
    void StoredFirstRequest::name(const RecordList& items) {                        \
        if (pass(true)) forward([&](AnswerReceiver& r) { r.name(items); });         \
    }
QL_FORWARD_RECORDS(getArrayClass)
QL_FORWARD_RECORDS(getArrayHeadline)
QL_FORWARD_RECORDS(getArrayGuokao)
QL_FORWARD_RECORDS(getArrayXingce)
QL_FORWARD_RECORDS(getArrayShenglun)
QL_FORWARD_RECORDS(getArrayMianshi)
QL_FORWARD_RECORDS(getArrayOrdernum)
QL_FORWARD_RECORDS(getArrayUserInfo)
#undef QL_FORWARD_RECORDS

}  // namespace ql
