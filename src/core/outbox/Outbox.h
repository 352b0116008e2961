#pragma once
// What the app tells the service without waiting for an answer (study reports, usage events),
// kept until the service has it. An entry is a row of the user's database before it is sent, so
// a network that is down, a server answering 500 or a closed app loses nothing: entries go one at
// a time in the order they were made, and leave once the service answered (any answer below
// 500). After a failure the outbox waits (2 s, doubling up to 5 min) and tries again; it also
// tries at start and whenever an entry is added. At most kLimit entries are kept: beyond that the
// oldest go, and each drop is counted on stderr.
//
//   CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, kind text, url text, body text,
//                        created integer)
//
// Made on first use. Entries may be added from any thread; the rest runs on the main queue.

#include "platform/HttpTransport.h"

#include <chrono>
#include <string>

namespace ql {

class Outbox {
public:
    static constexpr int kLimit = 1000;
    static constexpr std::chrono::milliseconds kFirstRetry{2000};
    static constexpr std::chrono::milliseconds kLastRetry{5 * 60 * 1000};

    struct Entry {
        std::string kind;  // what it is, for the log: "student", "analytics"
        std::string url;
        std::string body;  // empty: a GET of `url`; else POSTed as JSON
    };

    static Outbox& shared();

    // Keeps `entry` and sends what is waiting. When the database cannot keep it, it is sent once
    // as it is.
    void add(const Entry& entry);
    // Sends what is waiting, unless a send is under way or a retry is planned.
    void flush();

    // Entries kept and not yet sent; entries dropped for the limit since the process started.
    int pending() const;
    int dropped() const { return dropped_; }

    // Forgets the send under way and the planned retry (a new user or data folder, tests); the
    // rows stay. `firstRetry` replaces the first pause after a failure.
    void reset(std::chrono::milliseconds firstRetry = kFirstRetry);

private:
    void sendOldest();
    void sent(long long id, const HttpResult& result);
    static HttpRequestOptions requestFor(const Entry& entry);

    HttpCallPtr call_;
    bool retryPlanned_ = false;
    std::chrono::milliseconds firstRetry_ = kFirstRetry;
    std::chrono::milliseconds nextRetry_ = kFirstRetry;
    int generation_ = 0;  // what a reset leaves behind is recognised and dropped
    int dropped_ = 0;
};

}  // namespace ql
