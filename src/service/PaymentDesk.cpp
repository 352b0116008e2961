/*
 * Keeps the payment keys read from a JSON file and two in-memory ticket tables, both keyed by
 * randomHex(16) tickets and guarded by one mutex. Payment tickets go open, find, finish: open
 * refuses a second live ticket for one order, and finish stores the result URL once. An unfinished
 * ticket stops counting after kTicketLifetime. WAP tickets are removed by the first takeWapTicket
 * whose order, user and amount all match.
 */
#include "PaymentDesk.h"

#include "RandomText.h"
#include "platform/FileUtil.h"

#include <nlohmann/json.hpp>

namespace qlsvc {

// On any failure, fills *error (when given) with the file name and reason and returns nothing. A
// JSON parse error does not throw: it yields a non-object, so every pick below returns an empty
// string, which fails the checks.
std::optional<PaymentKeys> PaymentKeys::load(const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PaymentKeys> {
        if (error) *error = file + ": " + why;
        return std::nullopt;
    };
    auto text = ql::readWholeFile(file);
    if (!text) return fail("cannot read the payment keys");
    auto j = nlohmann::json::parse(*text, nullptr, false);
    auto pick = [&j](const char* pair, const char* half) {
        auto p = j.is_object() ? j.find(pair) : j.end();
        if (!j.is_object() || p == j.end() || !p->is_object()) return std::string();
        return p->value(half, std::string());
    };
    PaymentKeys keys;
    keys.partner = j.is_object() ? j.value("partner", std::string()) : std::string();
    keys.merchantPrivateText = pick("merchant", "privateKey");
    keys.servicePublicText = pick("paymentService", "publicKey");
    keys.merchant = ql::RsaVerifyingKey::fromSpkiBase64(pick("merchant", "publicKey"));
    keys.service = ql::RsaSigningKey::fromPkcs8Base64(pick("paymentService", "privateKey"));
    keys.serviceCheck = ql::RsaVerifyingKey::fromSpkiBase64(keys.servicePublicText);
    // The merchant private key is kept only as text, but it must still parse, so an unreadable one
    // is refused here at load.
    if (keys.partner.empty() || !keys.merchant || !keys.service || !keys.serviceCheck ||
        !ql::RsaSigningKey::fromPkcs8Base64(keys.merchantPrivateText))
        return fail("the partner id or a key is missing or unreadable");
    return keys;
}

bool PaymentDesk::lapsed(const PendingPayment& payment) const {
    // A finished ticket never lapses, so its result URL stays retrievable. An unfinished one
    // opened 16 minutes ago is lapsed.
    return payment.resultUrl.empty() && std::chrono::steady_clock::now() - payment.opened > kTicketLifetime;
}

std::optional<std::string> PaymentDesk::open(PendingPayment payment) {
    std::string ticket = randomHex(16);
    payment.opened = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Lapsed or finished tickets of the same order stay in the map but no longer block a new
    // ticket.
    for (const auto& [_, other] : pending_)
        if (other.orderNumber == payment.orderNumber && other.resultUrl.empty() && !lapsed(other)) return std::nullopt;
    pending_.emplace(ticket, std::move(payment));
    return ticket;
}

std::optional<PendingPayment> PaymentDesk::find(const std::string& ticket) const {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(ticket);
    if (it == pending_.end() || lapsed(it->second)) return std::nullopt;
    return it->second;
}

std::optional<std::string> PaymentDesk::finish(const std::string& ticket,
                                               const std::function<std::string(const PendingPayment&)>& finish) {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(ticket);
    if (it == pending_.end() || lapsed(it->second)) return std::nullopt;
    // The callback runs under the lock, so a concurrent second finish waits and then gets the
    // stored URL instead of running it again.
    if (it->second.resultUrl.empty()) it->second.resultUrl = finish(it->second);
    return it->second.resultUrl;
}

std::string PaymentDesk::openWapTicket(WapTicket ticket) {
    std::string id = randomHex(16);
    std::lock_guard lock(mutex_);
    wapTickets_.emplace(id, std::move(ticket));
    return id;
}

bool PaymentDesk::takeWapTicket(const std::string& ticket, const WapTicket& expected) {
    std::lock_guard lock(mutex_);
    auto it = wapTickets_.find(ticket);
    // A ticket whose fields do not all match is left in place, so a mismatched attempt does not
    // use it up.
    if (it == wapTickets_.end() || it->second.orderNumber != expected.orderNumber || it->second.user != expected.user ||
        it->second.amount != expected.amount)
        return false;
    wapTickets_.erase(it);
    return true;
}

}  // namespace qlsvc
