#pragma once
// The payment side of the service: the demo keys from the seed data, and the payments that the
// payment client stand-in has taken and not yet finished.

#include "payment/PaymentSignature.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qlsvc {

// Two RSA pairs made for this stand-in (resources/service/payment-keys.json): the merchant's,
// whose private half the client signs orders with, and the payment service's, whose private half
// signs results and notifications. The Base64 texts go into the client configuration.
struct PaymentKeys {
    std::string partner;
    std::string merchantPrivateText;   // PKCS#8, Base64 in one line
    std::string servicePublicText;     // SubjectPublicKeyInfo, Base64
    std::shared_ptr<const ql::RsaVerifyingKey> merchant;  // checks the orders handed to the payment client
    std::shared_ptr<const ql::RsaSigningKey> service;     // signs results and notifications
    std::shared_ptr<const ql::RsaVerifyingKey> serviceCheck;  // the school checks notifications with it

    static std::optional<PaymentKeys> load(const std::string& file, std::string* error);
};

// One order the payment client has been handed, from the hand-off until the user confirms or
// cancels on its page.
struct PendingPayment {
    std::string orderText;     // the payment order string, without its signature
    std::string orderNumber;
    std::string amount;
    std::string appScheme;     // where the result goes back to
    std::string resultUrl;     // set once finished; the page then always answers with it
    std::chrono::steady_clock::time_point opened{};
};

// What a payment page hands out for one order of one user, and takes back once.
struct WapTicket {
    std::string orderNumber, user, amount;
};

class PaymentDesk {
public:
    explicit PaymentDesk(PaymentKeys keys) : keys_(std::move(keys)) {}
    const PaymentKeys& keys() const { return keys_; }

    // A ticket nobody finished lapses after this long, so that an app that went away in the
    // middle of a payment does not block its order for good.
    static constexpr std::chrono::minutes kTicketLifetime{15};

    // Keeps the payment and returns its ticket (random, hard to guess); nothing while another
    // ticket of the same order is open, so one order is never paid through two tickets.
    std::optional<std::string> open(PendingPayment payment);
    // An open or finished ticket; nothing for an unknown or lapsed one.
    std::optional<PendingPayment> find(const std::string& ticket) const;
    // Finishes a payment once: the first call runs `finish` (under the desk's lock, so a double
    // submission notifies the school once) and keeps its result URL; later calls return that URL.
    // Nothing for an unknown ticket.
    std::optional<std::string> finish(const std::string& ticket,
                                      const std::function<std::string(const PendingPayment&)>& finish);

    // The WAP payment page's single-use tickets: handed out with the page, taken back by its form.
    std::string openWapTicket(WapTicket ticket);
    bool takeWapTicket(const std::string& ticket, const WapTicket& expected);

private:
    bool lapsed(const PendingPayment& payment) const;

    PaymentKeys keys_;
    mutable std::mutex mutex_;
    std::map<std::string, PendingPayment> pending_;
    std::map<std::string, WapTicket> wapTickets_;
};

}  // namespace qlsvc
