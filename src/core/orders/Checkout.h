#pragma once
// Paying orders, owned in one place: which orders are being handed to the payment client, which
// are being paid (kept in the user's database until their result comes), which are paid, and what
// a payment result that comes back says about which order. Screens ask it and listen to it;
// nothing else keeps payment state.
//
// A hand-off belongs to whoever started it (a screen): ending it, or letting go of it, cancels the
// call still in flight and cancels a confirmation page left open at the payment client, so that no
// page of an old order comes up over another and the order can be paid again. An order is paid
// once: while a hand-off of it is under way, or once it is paid, pay() gives nothing.
//
// Usage (a screen with a pay button):
//   handoff_ = ql::Checkout::shared().pay(order, settings, [this](const ql::PaymentHandoff& h) { ... });
//   listener_ = ql::Checkout::shared().listen([this](const std::string& number, auto state) { ... });
//   // the app's opened address, or the page's:
//   if (auto outcome = ql::Checkout::shared().takeResult(url, settings, handoff_.get())) say(*outcome);

#include "payment/PaymentClient.h"
#include "payment/PaymentOrder.h"
#include "payment/PaymentResult.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ql {

inline constexpr const char* kAlreadyPaidMessage = "订单已支付";

// What a payment result said, and of which order: the order its signed text names, else the
// order whose hand-off it ended (a cancel names none), else empty.
struct PaymentOutcome {
    std::string orderNumber;
    PaymentVerdict verdict;
};

class Checkout {
public:
    enum class PaymentState { Unpaid, HandingOff, Paid };
    using Listener = std::function<void(const std::string& orderNumber, PaymentState state)>;
    using HandoffDone = std::function<void(const PaymentHandoff&)>;

    class Handoff {
    public:
        ~Handoff();
        Handoff(const Handoff&) = delete;
        Handoff& operator=(const Handoff&) = delete;

        const PaymentOrder& order() const { return order_; }
        // Ends the hand-off (once): see the top of this file.
        void end();

    private:
        friend class Checkout;
        Handoff(Checkout& owner, PaymentOrder order, PaymentSettings settings)
            : owner_(owner), order_(std::move(order)), settings_(std::move(settings)) {}
        Checkout& owner_;
        PaymentOrder order_;
        PaymentSettings settings_;
        HttpCallPtr call_;
        std::string pageUrl_;   // the confirmation page, once the payment client showed one
        bool answered_ = false; // a result came back for it
        bool ended_ = false;
    };

    static Checkout& shared();

    PaymentState state(const std::string& orderNumber) const;
    // An answer of the order service shows the order paid.
    void notePaid(const std::string& orderNumber);

    // Hands `order` to the payment client and keeps it as being paid; `done` runs once, on the
    // main queue, with the payment client's answer, unless the hand-off ended first. Nothing (and
    // no call) when the order is paid, a hand-off of it is under way, or it cannot be signed.
    std::shared_ptr<Handoff> pay(const PaymentOrder& order, const PaymentSettings& settings, HandoffDone done);

    // A payment result came back, through the app's address or the page of hand-off `from`.
    // Nothing for an address that is no payment result. A 9000 is checked against the order it
    // names among those being paid (so a result that comes after a restart still counts); only a
    // verified one makes that order paid.
    std::optional<PaymentOutcome> takeResult(const std::string& url, const PaymentSettings& settings,
                                             Handoff* from = nullptr);

    // Calls `listener` whenever an order's state changes, until the token goes.
    [[nodiscard]] ObserverToken listen(Listener listener);

    // Forgets every hand-off and paid order (a new user, tests); the stored rows stay.
    void reset();

private:
    void handoffEnded(Handoff& handoff);
    void changed(const std::string& orderNumber);

    std::map<std::string, Handoff*> underway_;
    std::set<std::string> paid_;
    std::vector<std::weak_ptr<Listener>> listeners_;
};

}  // namespace ql
