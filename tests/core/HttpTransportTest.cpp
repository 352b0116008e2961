// The transport against a real local HTTP server: answers, typed failures, cancellation, the
// blocking variant, streaming with resume, and the reachability / network-type probes.

#include "LocalHttpServer.h"

#include "platform/FileUtil.h"
#include "platform/Reachability.h"
#include "protocol/NetworkType.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <strings.h>

using namespace std::chrono_literals;
using ql::HttpError;
using Code = ql::HttpError::Code;

namespace {

using Transport = qltest::LoopbackTest;

// Looks up a header ignoring case and returns an empty string when it is absent.
std::string header(const ql::HttpResponse& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

// Waits without running the main loop.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // Polls every 5 ms off the main loop, then checks the predicate once more, so a condition met
    // right at the deadline still counts.
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    return pred();
}

TEST_F(Transport, AnswersArriveWhateverTheirStatus) {
    auto ok = load(request(server.url("/hello"), false));
    ASSERT_FALSE(ok.error) << ok.error->message;
    EXPECT_EQ(ok.response.status, 200);
    EXPECT_EQ(ok.response.body, R"({"ok":1})");
    EXPECT_EQ(ok.response.mimeType, "application/json");
    EXPECT_EQ(header(ok.response, "X-Test"), "yes");
    // The body compared above is already the decoded text.
    EXPECT_EQ(header(ok.response, "Content-Encoding"), "");  // sent gzipped, handed on decoded
    EXPECT_EQ(ok.response.url, server.url("/hello"));
    EXPECT_FALSE(ok.fromCache);

    // An error page is an answer for the caller to read, not a transport failure.
    auto fail = load(request(server.url("/fail"), false));
    // A 500 answer has no error set: the status and body reach the caller as they are.
    ASSERT_FALSE(fail.error);
    EXPECT_EQ(fail.response.status, 500);
    EXPECT_EQ(fail.response.mimeType, "text/html");
    EXPECT_EQ(fail.response.body, "<html>oops</html>");
}

TEST_F(Transport, FailuresCarryTheirCode) {
    struct Case {
        std::string url;
        std::chrono::milliseconds timeout;
        size_t maxBody;
        Code code;
    };
    // A port with nothing listening, so the connection is refused rather than timing out.
    const std::string closed = "http://127.0.0.1:" + std::to_string(qltest::closedPort()) + "/x";
    const std::vector<Case> cases = {
        {closed, 5s, 1 << 20, Code::CannotConnectToHost},
        {server.url("/slow"), 200ms, 1 << 20, Code::TimedOut},
        {server.url("/big"), 5s, 1000, Code::TooLarge},
        {"file:///etc/passwd", 5s, 1 << 20, Code::BadUrl},
        {"not a url", 5s, 1 << 20, Code::BadUrl},
    };
    for (const auto& c : cases) {
        // Each failure is checked through both the cached and the uncached path.
        for (bool cached : {false, true}) {
            auto options = request(c.url, cached);
            options.timeout = c.timeout;
            options.maxBodyBytes = c.maxBody;
            auto r = load(options);
            ASSERT_TRUE(r.error) << c.url;
            EXPECT_EQ(r.error->code, c.code) << c.url << ": " << r.error->message;
            EXPECT_FALSE(r.error->message.empty());
        }
    }
    // A body exactly at the limit is fine.
    auto options = request(server.url("/big"), false);
    // bigSize as the limit equals the body size, while the 1000-byte limit above gives TooLarge.
    options.maxBodyBytes = qltest::LocalHttpServer::bigSize;
    EXPECT_FALSE(load(options).error);
}

// Keeps what is posted to it until told to run it.
class HeldQueue final : public ql::MainQueue {
public:
    // Tasks are only stored here, so a callback runs only when the test calls runAll.
    void post(Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // The delay is ignored: delayed tasks wait for runAll like any other.
    void postAfter(std::chrono::milliseconds, Task task) override { post(std::move(task)); }
    // Reports the main thread so the transport accepts this queue as the main loop.
    bool isMainThread() const override { return true; }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }
    // Swaps the tasks out under the lock and runs them unlocked, so a task that posts again does
    // not deadlock. Anything posted meanwhile waits for the next runAll.
    void runAll() {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
    }

private:
    // mutable lets the const size() take the lock.
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

TEST_F(Transport, CancelledLoadNeverCallsBack) {
    for (bool cached : {false, true}) {
        for (bool waitForServer : {false, true}) {
            SCOPED_TRACE(std::string(cached ? "cached" : "straight") + (waitForServer ? ", on the server" : ", at once"));
            // Holds back the slow answer so the load is still unanswered when it is cancelled.
            server.letSlowGo(false);
            const int answered = server.slowAnswers();
            const int asked = server.slowRequests();
            int calls = 0;
            auto call = ql::httpLoad(request(server.url("/slow"), cached), [&](ql::HttpResult) { ++calls; });
            // In this variant cancel() comes only after the server has received the request,
            // testing a transfer already on the wire.
            if (waitForServer) {
                ASSERT_TRUE(waitFor([&] { return server.slowRequests() > asked; }, 5s));
            }
            call->cancel();
            // The server answers now. A load started after that answer went out is answered
            // through the same loader and queue after it would have been.
            server.letSlowGo();
            if (waitForServer) {
                ASSERT_TRUE(waitFor([&] { return server.slowAnswers() > answered; }, 5s));
            }
            // Any callback of the cancelled load would have run before this later load returned,
            // so zero calls means it was dropped.
            EXPECT_FALSE(load(request(server.url("/hello"), cached)).error);
            EXPECT_EQ(calls, 0);
        }
    }
    // An answer already queued for the main loop is dropped too.
    HeldQueue held;
    int calls = 0;
    // The answer is routed to the held queue, so it can be cancelled after it is queued but before
    // it runs.
    auto call = ql::httpLoad(request(server.url("/hello"), false), [&](ql::HttpResult) { ++calls; }, held);
    ASSERT_TRUE(waitFor([&] { return held.size() > 0; }, 5s));
    call->cancel();
    // The queued task still runs but must not reach the callback.
    held.runAll();
    EXPECT_EQ(calls, 0);
}

TEST_F(Transport, HeldTransfersGoOutOnlyWhenReleasedAndTheirTimeLimitsWithThem) {
    struct Release {
        // Releases the hold even when an assertion leaves the test early.
        ~Release() { ql::holdHttpTransfers(false); }
    } release;  // whatever this test finds, the others run unheld
    server.letSlowGo(false);
    const int asked = server.slowRequests();
    ql::holdHttpTransfers(true);
    auto options = request(server.url("/slow"), false);
    options.timeout = 200ms;
    HeldQueue answers;
    std::optional<ql::HttpResult> result;
    auto call = ql::httpLoad(options, [&](ql::HttpResult r) { result = std::move(r); }, answers);
    // The wait is three times the 200 ms limit, so an early timer would already have queued a
    // timeout.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(server.slowRequests(), asked) << "nothing goes out while held";
    EXPECT_EQ(answers.size(), 0u) << "and the time limit has not started";

    ql::holdHttpTransfers(false);
    ASSERT_TRUE(waitFor([&] { return server.slowRequests() > asked; }, 5s));
    ASSERT_TRUE(waitFor([&] { return answers.size() > 0; }, 5s));
    // The timeout counted from the release fires while the server is still holding its answer.
    answers.runAll();
    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(result->error->code, Code::TimedOut);
    server.letSlowGo();
}

TEST_F(Transport, SyncLoadNeedsNoMainLoop) {
    // The result's url is the final address after the redirect, not the requested one.
    auto r = ql::httpLoadSync(request(server.url("/old")));  // follows the redirect too
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.response.body, "new body");
    EXPECT_EQ(r.response.url, server.url("/new"));

    // A silent server: the call gives up by itself, before the server has answered.
    auto slow = request(server.url("/slow"), false);
    slow.timeout = 200ms;
    auto late = ql::httpLoadSync(slow);
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->code, Code::TimedOut);
    // The single slow request got no answer: the call ended on its own time limit.
    EXPECT_EQ(server.slowRequests(), 1);
    EXPECT_EQ(server.slowAnswers(), 0);
}

TEST_F(Transport, PostSendsItsBody) {
    auto options = request(server.url("/echo"));
    options.method = "POST";
    options.body = "a=1&b=2";
    auto r = load(options);
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.response.body, "posted a=1&b=2");
}

// Records every callback of a stream, checking their order.
struct Recorder : ql::HttpStreamHandler {
    // Callbacks arrive on the transport's thread while the test reads from its own, so every field
    // is guarded.
    std::mutex mutex;
    std::vector<std::string> events;
    std::string body;
    ql::HttpResponseHead head;
    std::optional<ql::HttpStreamEnd> end;
    // By default each chunk is accepted and the transfer continues.
    std::function<bool(Recorder&)> onChunk = [](Recorder&) { return true; };

    void onResponse(const ql::HttpResponseHead& h) override {
        std::lock_guard lock(mutex);
        events.push_back("response");
        head = h;
    }
    bool onData(std::string_view chunk) override {
        {
            std::lock_guard lock(mutex);
            // Consecutive chunks collapse into one "data" event, so the order check does not
            // depend on how the body is split.
            if (events.empty() || events.back() != "data") events.push_back("data");
            body.append(chunk);
        }
        // onChunk runs outside the lock because it may call bytes() or ended(), which take the
        // same non-recursive mutex.
        return onChunk(*this);
    }
    void onEnd(const ql::HttpStreamEnd& e) override {
        std::lock_guard lock(mutex);
        events.push_back("end");
        end = e;
    }
    bool ended() {
        std::lock_guard lock(mutex);
        return end.has_value();
    }
    size_t bytes() {
        std::lock_guard lock(mutex);
        return body.size();
    }
};

TEST_F(Transport, StreamResumesFromAnOffset) {
    for (uint64_t offset : {uint64_t{0}, uint64_t{1500}}) {
        auto rec = std::make_shared<Recorder>();
        ql::HttpStreamRequest req;
        req.url = server.url("/file");
        req.resumeFrom = offset;
        auto call = ql::httpStream(req, rec);
        ASSERT_TRUE(waitFor([&] { return rec->ended(); }, 10s));
        EXPECT_EQ(rec->events, (std::vector<std::string>{"response", "data", "end"}));
        // A resumed transfer is answered 206 with only the rest of the file. For example, with
        // offset 1500 the length is the file size minus 1500.
        EXPECT_EQ(rec->head.status, offset ? 206 : 200);
        EXPECT_EQ(rec->head.mimeType, "video/mp4");
        EXPECT_EQ(rec->head.contentLength, server.file().size() - offset);
        EXPECT_EQ(rec->body, server.file().substr(offset));
        EXPECT_FALSE(rec->end->error);
        EXPECT_EQ(rec->end->bytesReceived, server.file().size() - offset);
    }
}

// Runs a whole transfer through the transport: once it has ended, the transport's I/O thread has
// handed on whatever it had received for transfers started before it.
void runAnotherTransfer(const qltest::LocalHttpServer& server) {
    // Only its end matters: the transfer's own data is not checked.
    auto rec = std::make_shared<Recorder>();
    ql::HttpStreamRequest req;
    req.url = server.url("/file");
    auto call = ql::httpStream(req, rec);
    ASSERT_TRUE(waitFor([&] { return rec->ended(); }, 10s));
}

TEST_F(Transport, StreamStopsOnRequest) {
    ql::HttpStreamRequest req;
    req.url = server.url("/drip");
    {
        // The receiver says no: the transfer ends with an error.
        auto rec = std::make_shared<Recorder>();
        rec->onChunk = [](Recorder&) { return false; };
        auto call = ql::httpStream(req, rec);
        ASSERT_TRUE(waitFor([&] { return rec->ended(); }, 10s));
        ASSERT_TRUE(rec->end->error);
        // Refusing the chunk ends the transfer with an error, and no bytes are counted as
        // received.
        EXPECT_EQ(rec->end->bytesReceived, 0u);
    }
    {
        // Cancelled from another thread mid-body: nothing at all after cancel() returns.
        auto rec = std::make_shared<Recorder>();
        const int ended = server.dripsEnded();
        auto call = ql::httpStream(req, rec);
        ASSERT_TRUE(waitFor([&] { return rec->bytes() > 0; }, 10s));
        call->cancel();
        // Snapshot taken right after cancel() returns. Nothing may be added to it afterwards.
        size_t events = 0, bytes = 0;
        {
            std::lock_guard lock(rec->mutex);
            events = rec->events.size();
            bytes = rec->body.size();
        }
        // The server sees the client leave, and the I/O thread has nothing of it left over.
        ASSERT_TRUE(waitFor([&] { return server.dripsEnded() > ended; }, 10s));
        // Once another full transfer has ended, anything still pending for the cancelled one would
        // have arrived.
        runAnotherTransfer(server);
        EXPECT_EQ(rec->bytes(), bytes);
        std::lock_guard lock(rec->mutex);
        EXPECT_EQ(rec->events.size(), events);
        EXPECT_FALSE(rec->end);
    }
    {
        // Cancelled from inside its own callback.
        std::shared_ptr<ql::HttpCall> call;
        // Guards call so the callback never reads it while httpStream's result is still being
        // assigned.
        std::mutex callMutex;
        auto rec = std::make_shared<Recorder>();
        std::atomic<int> chunks{0};
        const int ended = server.dripsEnded();
        rec->onChunk = [&](Recorder&) {
            std::lock_guard lock(callMutex);
            // Cancels on the first chunk from inside the transport's own callback.
            if (++chunks == 1 && call) call->cancel();
            return true;
        };
        {
            std::lock_guard lock(callMutex);
            call = ql::httpStream(req, rec);
        }
        ASSERT_TRUE(waitFor([&] { return chunks > 0; }, 10s));
        ASSERT_TRUE(waitFor([&] { return server.dripsEnded() > ended; }, 10s));
        runAnotherTransfer(server);
        // Exactly one chunk arrived, and no end event followed the cancel.
        EXPECT_EQ(chunks, 1);
        EXPECT_FALSE(rec->ended());
    }
}

TEST(Reachability, ProbesEveryAddressOfTheHost) {
    qltest::LocalHttpServer server;
    const std::string port = std::to_string(server.port());
    const std::string closed = std::to_string(qltest::closedPort());
    EXPECT_TRUE(ql::Reachability::isReachable(server.hostPort()));
    EXPECT_TRUE(ql::Reachability::isReachable("localhost:" + port));  // ::1 refuses, 127.0.0.1 answers
    EXPECT_TRUE(ql::Reachability::isUrlHostReachable(server.url("/a?b=c")));
    EXPECT_FALSE(ql::Reachability::isReachable("127.0.0.1:" + closed));
    EXPECT_FALSE(ql::Reachability::isReachable("localhost:" + closed));
    EXPECT_FALSE(ql::Reachability::isReachable("no-such-host.invalid:80"));
    // A port number beyond the 16-bit range counts as unreachable rather than failing in some
    // other way.
    EXPECT_FALSE(ql::Reachability::isReachable("127.0.0.1:99999"));
    EXPECT_FALSE(ql::Reachability::isUrlHostReachable("not a url"));
}

TEST(Reachability, HostPortOfUrl) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://127.0.0.1:8701/API/qlmobile/x.php?p=AB", "127.0.0.1:8701"},
        {"http://example.org/index.html", "example.org:80"},
        {"http://example.org", "example.org:80"},
        {"https://example.org/", "example.org:443"},
        {"http://user:pw@example.org:81/", "example.org:81"},
        {"http://[::1]:8080/x", "[::1]:8080"},
        {"http://[::1]/x", "[::1]:80"},
        {"http:///path", ""},
        {"no scheme", ""},
    };
    // Without an explicit port the scheme's default is filled in, and IPv6 hosts keep their
    // brackets. An empty host or a missing scheme gives an empty string.
    for (const auto& [url, want] : cases) EXPECT_EQ(ql::Reachability::hostPortOfUrl(url), want) << url;
}

TEST(NetworkType, ConfigurationForcesTheAnswer) {
    qltest::LocalHttpServer server;
    ql::AppConfig config;
    config.hosts.main = server.hostPort();
    for (auto [setting, want] : std::vector<std::pair<std::string, std::string>>{
             {"wifi", "wifi"}, {"3g", "3g"}, {"none", "NONET"}}) {
        config.network = setting;
        ql::AppConfig::setCurrent(config);
        EXPECT_EQ(ql::NetworkType::current(), want) << setting;
    }
    config.network = "auto";
    ql::AppConfig::setCurrent(config);
    // "auto" probes the configured Main host, which the local server answers.
    EXPECT_NE(ql::NetworkType::current(), "NONET");
    server.stop();
    // The result is not cached: once the server stops, the next call reports no network.
    EXPECT_EQ(ql::NetworkType::current(), "NONET");  // read again, nothing remembered
    ql::AppConfig::setCurrent({});
}

TEST(NetworkType, KindOfLinkFromTheInterfaces) {
    struct Iface {
        std::string name, operstate, flags;
        bool wireless;
    };
    struct Case {
        std::vector<Iface> ifaces;
        std::string want;
    };
    // Interface states and flags are written as text lines, in the form the reader expects in each
    // interface's folder.
    const Iface lo{"lo", "unknown", "0x9", false};
    const Iface wlan{"wlan0", "up", "0x1003", true}, wlanDown{"wlan0", "down", "0x1002", true};
    const Iface eth{"eth0", "up", "0x1003", false}, ethDown{"eth0", "down", "0x1002", false};
    const Iface wwan{"wwan0", "up", "0x1003", false}, ppp{"ppp0", "unknown", "0x10d1", false};
    const Iface rmnet{"rmnet_data0", "up", "0x1003", false}, pppDown{"ppp0", "unknown", "0x1090", false};
    // A wireless or wired interface that is up gives "wifi", and mobile-looking ones alone give
    // "3g". Loopback alone also gives "wifi". pppDown differs from ppp only in its flags, and with
    // it eth wins.
    const std::vector<Case> cases = {
        {{lo, wlan}, "wifi"},           {{lo, eth}, "wifi"},          {{lo, wwan}, "3g"},
        {{lo, ppp}, "3g"},              {{lo, rmnet}, "3g"},          {{lo, wlanDown, wwan}, "3g"},
        {{lo, ethDown, ppp}, "3g"},     {{lo, wlan, wwan}, "wifi"},   {{lo}, "wifi"},
        {{lo, pppDown, eth}, "wifi"},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so no interface from one case shows up in another.
        qltest::TempDir sys;
        std::string names;
        for (const auto& i : c.ifaces) {
            auto dir = sys.path() / i.name;
            ASSERT_TRUE(ql::writeFileAtomically(dir / "operstate", i.operstate + "\n"));
            ASSERT_TRUE(ql::writeFileAtomically(dir / "flags", i.flags + "\n"));
            // The "wireless" subfolder is what marks wlan0 as wireless here.
            if (i.wireless) std::filesystem::create_directories(dir / "wireless");
            names += i.name + "/" + i.operstate + " ";
        }
        EXPECT_EQ(ql::NetworkType::linkTypeFromInterfaces(sys.path()), c.want) << names;
    }
}

}  // namespace
