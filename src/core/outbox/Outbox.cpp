/*
 * Keeps fire-and-forget requests as rows of a local table and sends them one at a time, lowest id
 * first, until the service answers below 500. add() stores a row and calls flush(). flush() starts
 * sendOldest() only when no send is under way and no retry is planned. The completion goes to
 * sent(), which either deletes the row and sends the next one, or plans a growing pause and then
 * calls flush() again. reset() bumps generation_ so that callbacks from before it do nothing.
 */
#include "outbox/Outbox.h"

#include "database/LocalDatabase.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cstdio>

namespace ql {

namespace {

// Each query is prepared together with the outbox table's CREATE TABLE IF NOT EXISTS statement.
Statement prepare(const std::string& sql) {
    return LocalDatabase::statementWithQuery(
        sql, {"CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, kind text, url text, body text, "
              "created integer)"});
}

}  // namespace

Outbox& Outbox::shared() {
    static Outbox outbox;
    return outbox;
}

HttpRequestOptions Outbox::requestFor(const Entry& entry) {
    HttpRequestOptions request;
    request.url = entry.url;
    request.useResponseCache = false;
    if (!entry.body.empty()) {
        request.method = "POST";
        request.body = entry.body;
        request.headers = {{"Content-Type", "application/json"}};
    }
    return request;
}

void Outbox::add(const Entry& entry) {
    // Moves to the main queue with a copy of the entry, so the database work and the shared send
    // state stay on one thread.
    if (!MainQueue::main().isMainThread()) {
        MainQueue::main().post([this, entry] { add(entry); });
        return;
    }
    auto insert = prepare("INSERT INTO outbox (kind, url, body, created) VALUES (?, ?, ?, ?)");
    insert.bindString(entry.kind, 1);
    insert.bindString(entry.url, 2);
    insert.bindString(entry.body, 3);
    insert.bindInt64(static_cast<std::int64_t>(Clock::now()), 4);
    // When the row cannot be stored, the request goes out once with its result ignored; nothing is
    // queued or retried.
    if (insert.step() != Statement::kDone) {
        // Nowhere to keep it: one try is better than none.
        httpLoad(requestFor(entry), [](HttpResult) {});
        return;
    }
    // Trims after inserting: with kLimit 1000 and 1003 rows, over is 3, and the three lowest ids
    // are deleted.
    const int over = pending() - kLimit;
    if (over > 0) {
        auto drop = prepare("DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id LIMIT ?)");
        drop.bindInt32(over, 1);
        if (drop.step() == Statement::kDone) {
            dropped_ += over;
            std::fprintf(stderr, "outbox: %d entries waiting, the oldest dropped (%d so far)\n", kLimit, dropped_);
        }
    }
    flush();
}

int Outbox::pending() const {
    auto count = prepare("SELECT COUNT(*) FROM outbox");
    return count.step() == Statement::kRow ? count.getInt32(0) : 0;
}

void Outbox::flush() {
    // Prevents two sends at once; a planned retry clears its flag and calls flush itself when its
    // pause ends.
    if (call_ || retryPlanned_) return;
    sendOldest();
}

void Outbox::sendOldest() {
    auto oldest = prepare("SELECT id, kind, url, body FROM outbox ORDER BY id LIMIT 1");
    if (oldest.step() != Statement::kRow) return;
    const long long id = oldest.getInt64(0);
    const Entry entry{oldest.getString(1).value_or(""), oldest.getString(2).value_or(""),
                      oldest.getString(3).value_or("")};
    // Sent in the background: the activity indicator is for what the user waits for.
    call_ = httpLoad(requestFor(entry), [this, id, generation = generation_](const HttpResult& result) {
        // A result that arrives after reset() carries an older generation and is ignored, so it
        // cannot delete a row or plan a retry.
        if (generation == generation_) sent(id, result);
    });
}

void Outbox::sent(long long id, const HttpResult& result) {
    call_.reset();
    // Any answer below 500, 4xx included, counts as delivered; transport errors and 5xx keep the
    // row.
    if (!result.error && result.response.status < 500) {
        auto remove = prepare("DELETE FROM outbox WHERE id = ?");
        remove.bindInt64(id, 1);
        remove.step();
        nextRetry_ = firstRetry_;
        // Success restores the first pause and moves straight on to the next row; when none is
        // left, sendOldest simply returns.
        sendOldest();
        return;
    }
    // The service is not there or not well: wait, then try the same entry again.
    retryPlanned_ = true;
    const auto pause = nextRetry_;
    // With the defaults the pauses are 2 s, 4 s, 8 s … 256 s, then min(512 s, 300 s) holds them at
    // 5 min.
    nextRetry_ = std::min(nextRetry_ * 2, kLastRetry);
    MainQueue::main().postAfter(pause, [this, generation = generation_] {
        if (generation != generation_) return;
        retryPlanned_ = false;
        flush();
    });
}

void Outbox::reset(std::chrono::milliseconds firstRetry) {
    // Bumping the generation first makes any late callback from the cancelled call, or from a
    // pending retry, a no-op.
    ++generation_;
    if (call_) call_->cancel();
    call_.reset();
    retryPlanned_ = false;
    firstRetry_ = nextRetry_ = firstRetry;
}

}  // namespace ql
