/*
 * Keeps the pending payment orders of the user named by the "True_userid" preference in the shared
 * database: each call prepares its statement through prepare(), which makes the table when
 * missing, and binds that user id, so each call sees only that user's rows.
 */
#include "database/PaymentsInProgress.h"

#include "database/LocalDatabase.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <ctime>

namespace ql::PaymentsInProgress {

namespace {

// Every statement goes through here, so the CREATE TABLE runs before it on each freshly opened
// handle.
Statement prepare(const std::string& sql) {
    return LocalDatabase::statementWithQuery(
        sql, {"CREATE TABLE IF NOT EXISTS payment_in_progress (userid text, out_trade_no text, total_fee text, "
              "started integer, PRIMARY KEY (userid, out_trade_no))"});
}

std::string user() { return Preferences::standard().stringForKey("True_userid"); }

}  // namespace

bool add(const PaymentOrder& order) {
    const std::string id = user();
    // An empty user or order number stores nothing; since no row is written without a user, find()
    // with nobody logged in finds nothing.
    if (id.empty() || order.orderNumber.empty()) return false;
    // The primary key (userid, out_trade_no) makes a second add of the same order overwrite its
    // amount and start time.
    auto stmt = prepare("INSERT OR REPLACE INTO payment_in_progress (userid, out_trade_no, total_fee, started) VALUES (?, ?, ?, ?)");
    stmt.bindString(id, 1);
    stmt.bindString(order.orderNumber, 2);
    stmt.bindString(order.amount, 3);
    stmt.bindInt64(static_cast<std::int64_t>(Clock::now()), 4);
    return stmt.step() == Statement::kDone;
}

std::optional<PaymentOrder> find(const std::string& orderNumber) {
    auto stmt = prepare("SELECT total_fee FROM payment_in_progress WHERE userid = ? AND out_trade_no = ?");
    stmt.bindString(user(), 1);
    stmt.bindString(orderNumber, 2);
    if (stmt.step() != Statement::kRow) return std::nullopt;
    return PaymentOrder{orderNumber, stmt.getString(0).value_or("")};
}

void remove(const std::string& orderNumber) {
    auto stmt = prepare("DELETE FROM payment_in_progress WHERE userid = ? AND out_trade_no = ?");
    stmt.bindString(user(), 1);
    stmt.bindString(orderNumber, 2);
    stmt.step();
}

}  // namespace ql::PaymentsInProgress
