#pragma once
// The payment side of the service: the demo keys from the seed data, and the payments that the
// payment client stand-in has taken and not yet finished.

#include "payment/PaymentSignature.h"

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
};

class PaymentDesk {
public:
    explicit PaymentDesk(PaymentKeys keys) : keys_(std::move(keys)) {}
    const PaymentKeys& keys() const { return keys_; }

    // Keeps the payment and returns its ticket (random, hard to guess).
    std::string open(PendingPayment payment);
    std::optional<PendingPayment> find(const std::string& ticket) const;
    // Finishes a payment once: the first call runs `finish` (under the desk's lock, so a double
    // submission notifies the school once) and keeps its result URL; later calls return that URL.
    // Nothing for an unknown ticket.
    std::optional<std::string> finish(const std::string& ticket,
                                      const std::function<std::string(const PendingPayment&)>& finish);

private:
    PaymentKeys keys_;
    mutable std::mutex mutex_;
    std::map<std::string, PendingPayment> pending_;
};

}  // namespace qlsvc
