#include "orders/Checkout.h"

#include "database/PaymentsInProgress.h"

namespace ql {

Checkout& Checkout::shared() {
    static Checkout checkout;
    return checkout;
}

Checkout::Handoff::~Handoff() { end(); }

void Checkout::Handoff::end() {
    if (ended_) return;
    ended_ = true;
    if (call_) call_->cancel();
    call_.reset();
    // A page left without a choice would keep the order "being paid" at the payment client.
    if (!pageUrl_.empty() && !answered_) PaymentClient(settings_).abandon(pageUrl_);
    owner_.handoffEnded(*this);
}

Checkout::PaymentState Checkout::state(const std::string& orderNumber) const {
    if (paid_.count(orderNumber)) return PaymentState::Paid;
    if (underway_.count(orderNumber)) return PaymentState::HandingOff;
    return PaymentState::Unpaid;
}

void Checkout::notePaid(const std::string& orderNumber) {
    if (orderNumber.empty() || !paid_.insert(orderNumber).second) return;
    PaymentsInProgress::remove(orderNumber);
    changed(orderNumber);
}

std::shared_ptr<Checkout::Handoff> Checkout::pay(const PaymentOrder& order, const PaymentSettings& settings,
                                                 HandoffDone done) {
    if (order.orderNumber.empty() || state(order.orderNumber) != PaymentState::Unpaid) return nullptr;
    const auto signedText = order.signedString(settings);
    if (!signedText) return nullptr;
    PaymentsInProgress::add(order);
    std::shared_ptr<Handoff> handoff(new Handoff(*this, order, settings));
    underway_[order.orderNumber] = handoff.get();
    std::weak_ptr<Handoff> weak = handoff;
    handoff->call_ = PaymentClient(settings).pay(*signedText, kAppUrlScheme, [weak, done = std::move(done)](PaymentHandoff h) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        self->call_.reset();
        if (h.kind == PaymentHandoff::Kind::ShowPage) self->pageUrl_ = h.pageUrl;
        // Nothing to wait for when the client is missing: the order can be paid again at once.
        if (h.kind == PaymentHandoff::Kind::NotInstalled) self->end();
        done(h);
    });
    changed(order.orderNumber);
    return handoff;
}

std::optional<PaymentOutcome> Checkout::takeResult(const std::string& url, const PaymentSettings& settings, Handoff* from) {
    auto result = PaymentResult::fromUrl(url);
    if (!result) return std::nullopt;
    PaymentOutcome outcome;
    if (result->status == kStatusPaid) outcome.orderNumber = result->orderNumber().value_or("");
    // A result that came in through the app's address belongs to the hand-off of the order it
    // names; one that names none (a cancel) to the one page that is open.
    if (!from && !outcome.orderNumber.empty()) {
        if (auto it = underway_.find(outcome.orderNumber); it != underway_.end()) from = it->second;
    } else if (!from) {
        std::vector<Handoff*> open;
        for (const auto& [_, h] : underway_)
            if (!h->pageUrl_.empty()) open.push_back(h);
        if (open.size() == 1) from = open.front();
    }
    if (outcome.orderNumber.empty() && from) outcome.orderNumber = from->order().orderNumber;

    if (result->status == kStatusPaid && state(outcome.orderNumber) == PaymentState::Paid) {
        outcome.verdict = {PaymentVerdict::Outcome::NotPaid, result->status, kAlreadyPaidMessage};
    } else {
        const auto beingPaid = PaymentsInProgress::find(outcome.orderNumber).value_or(PaymentOrder{});
        outcome.verdict = result->check(beingPaid, settings);
    }
    // The hand-off that brought the result is over, whatever it said.
    if (from) from->answered_ = true;
    if (outcome.verdict.paid()) notePaid(outcome.orderNumber);
    if (from) from->end();
    return outcome;
}

ObserverToken Checkout::listen(Listener listener) {
    auto shared = std::make_shared<Listener>(std::move(listener));
    listeners_.push_back(shared);
    return ObserverToken(shared);
}

void Checkout::reset() {
    for (auto& [_, h] : underway_) h->ended_ = true;
    underway_.clear();
    paid_.clear();
}

void Checkout::handoffEnded(Handoff& handoff) {
    auto it = underway_.find(handoff.order().orderNumber);
    if (it == underway_.end() || it->second != &handoff) return;
    underway_.erase(it);
    changed(handoff.order().orderNumber);
}

void Checkout::changed(const std::string& orderNumber) {
    const PaymentState now = state(orderNumber);
    // Listeners may add or drop listeners while being told.
    auto listeners = listeners_;
    for (const auto& weak : listeners)
        if (auto l = weak.lock()) (*l)(orderNumber, now);
    std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
}

}  // namespace ql
