// Stored first, then fresh: the last good answer reaches the receiver within send(), the network's
// answer replaces it when it can be read, and a failure leaves it, against qinglan-service.

#include "ClientTest.h"
#include "api/Endpoints.h"
#include "api/StoredAnswer.h"
#include "api/StoredFirstRequest.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// What the receiver and the events saw, in order.
struct Seen : AnswerReceiver {
    std::vector<std::string> calls;
    void getJson(const std::optional<nlohmann::json>&) override { calls.push_back("json"); }
    void getArray(const std::optional<RecordList>& items) override {
        calls.push_back(items ? "rows " + std::to_string(items->size()) : "no rows");
    }
    void getDidFailWithError(const std::optional<HttpError>&) override { calls.push_back("fail"); }

    StoredFirstRequest::Events events() {
        return {.storedShown = [this](std::time_t) { calls.push_back("stored"); },
                .freshArrived = [this] { calls.push_back("fresh"); },
                .failedOverStored = [this] { calls.push_back("kept"); }};
    }
};

using Calls = std::vector<std::string>;

class StoredFirstTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        pageSize(10);
        column = Endpoints::apiUrl(Host::Main, "consult.php", "typeid=189");
    }
    // Sends and runs the loop until the request has ended.
    Calls sendAndRun(Seen& seen, StoredFirstRequest& request, const std::string& url, std::vector<std::string> storedAs = {}) {
        request.setEvents(seen.events());
        if (storedAs.empty()) request.send(&seen, url);
        else request.send(&seen, url, storedAs);
        queue.runUntil([&] { return !request.isLoading(); }, 15s);
        return seen.calls;
    }
    void fault(const nlohmann::json& body) {
        ASSERT_EQ(qltest::controlPost(mainHost(), "/control/faults", body).response.status, 200);
    }
    void pageSize(int rows) {
        ASSERT_EQ(qltest::controlPost(mainHost(), "/control/news", {{"pageSize", rows}}).response.status, 200);
    }

    // Made once the client is pointed at the service.
    std::string column;
};

}  // namespace

TEST_F(StoredFirstTest, TheStoredAnswerComesAtOnceAndTheFreshOneReplacesIt) {
    Seen first;
    StoredFirstRequest request;
    // Nothing stored yet: only the network's answer.
    EXPECT_EQ(sendAndRun(first, request, column), (Calls{"fresh", "json", "rows 10"}));

    // Stored now; the fresh answer is shorter and late, so the two can be told apart.
    pageSize(7);
    fault({{"path", "/API/qlmobile/consult.php"}, {"delayMs", 500}});
    Seen second;
    request.setEvents(second.events());
    request.send(&second, column);
    EXPECT_EQ(second.calls, (Calls{"stored", "json", "rows 10"}));  // before any turn of the loop
    EXPECT_TRUE(request.showsStored());
    EXPECT_TRUE(request.isLoading());
    queue.runUntil([&] { return !request.isLoading(); }, 15s);
    EXPECT_EQ(second.calls, (Calls{"stored", "json", "rows 10", "fresh", "json", "rows 7"}));
    EXPECT_FALSE(request.showsStored());
}

TEST_F(StoredFirstTest, AFailureOrAnUnreadableAnswerLeavesTheStoredAnswer) {
    Seen warmUp;
    StoredFirstRequest request;
    sendAndRun(warmUp, request, column);

    const std::vector<std::pair<const char*, nlohmann::json>> faults = {
        {"an error page", {{"path", "/API/qlmobile/consult.php"}, {"status500", true}}},
        {"garbage", {{"path", "/API/qlmobile/consult.php"}, {"garbage", true}}},
        {"a cut answer", {{"path", "/API/qlmobile/consult.php"}, {"dropAfterBytes", 10}}},
    };
    for (const auto& [what, body] : faults) {
        qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object());
        fault(body);
        Seen seen;
        EXPECT_EQ(sendAndRun(seen, request, column), (Calls{"stored", "json", "rows 10", "kept"})) << what;
        EXPECT_TRUE(request.showsStored()) << what;
    }

    // The service gone: the stored answer stays, and a list never stored fails at once.
    service.stop();
    Seen seen;
    EXPECT_EQ(sendAndRun(seen, request, column), (Calls{"stored", "json", "rows 10", "kept"}));
    Seen never;
    EXPECT_EQ(sendAndRun(never, request, Endpoints::apiUrl(Host::Main, "consult.php", "typeid=1826")), (Calls{"fail"}));
}

TEST_F(StoredFirstTest, TheNewestCopyOfAnyHostIsShownAndOnlyTheNetworkAnswersTheAddress) {
    // The content host's copy, as the offline download leaves it.
    const std::string content = Endpoints::apiUrl(Host::Content, "consult.php", "typeid=189");
    Seen warmUp;
    StoredFirstRequest request;
    sendAndRun(warmUp, request, content);

    service.stop();
    Seen seen;
    EXPECT_EQ(sendAndRun(seen, request, column, {column, content}), (Calls{"stored", "json", "rows 10", "kept"}));
    // Without a stored copy of its own the address fails, though the content host's copy exists:
    // what is shown first is the caller's choice, never the network's answer in disguise.
    Seen plain;
    EXPECT_EQ(sendAndRun(plain, request, column, {column}), (Calls{"fail"}));
}

TEST(StoredAnswerMark, SaysWhenTheAnswerCameAsSeenNow) {
    auto local = [](int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
        t.tm_isdst = -1;
        return std::mktime(&t);
    };
    const std::time_t now = local(2026, 3, 1, 9, 41);
    const std::vector<std::pair<std::time_t, std::string>> cases = {
        {local(2026, 3, 1, 0, 5), "今天 00:05"},
        {local(2026, 2, 28, 23, 59), "昨天 23:59"},  // the day before, across a month's end
        {local(2026, 2, 27, 8, 0), "2月27日 08:00"},
        {local(2025, 12, 31, 22, 0), "2025年12月31日"},
    };
    for (const auto& [at, when] : cases) EXPECT_EQ(StoredAnswer::markerText(at, now), "离线内容 · 更新于 " + when);
}
