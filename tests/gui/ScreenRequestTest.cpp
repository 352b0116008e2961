// The kit's ScreenRequest against qinglan-service: one request at a time, nothing delivered after
// it is cancelled or gone, and the activity indicator on exactly while it runs, whatever else
// has it on.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiWait.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "api/AnswerReceiver.h"
#include "api/Endpoints.h"
#include "api/ResponseCache.h"
#include "kit/QtMainQueue.h"
#include "kit/ScreenRequest.h"
#include "platform/NetworkActivity.h"

using namespace qlgui;
using qltest::runUntil;

namespace {

// Records each callback by name, in order, so a test can compare the whole sequence of deliveries.
struct Receiver : ql::AnswerReceiver {
    void getArray(const std::optional<ql::RecordList>&) override { calls.push_back("getArray"); }
    void getDidFailWithError(const std::optional<ql::HttpError>&) override { calls.push_back("fail"); }
    std::vector<std::string> calls;
};

class ScreenRequestTest : public qltest::SharedServiceTest<QtMainQueue> {
protected:
    void SetUp() override {
        SharedServiceTest::SetUp();
        // Cleared, so every request in these tests actually reaches the service.
        ql::ResponseCache::clear();
        // Someone else's request is on its way all along: its share of the indicator stays.
        ql::NetworkActivity::reset();
        // Leaves the indicator at 1 for the whole test. Every expected count is therefore that 1
        // plus one for each request still running.
        ql::NetworkActivity::on();
    }
    static std::string news(const char* typeId) {
        return ql::Endpoints::apiUrl(ql::Host::Main, "consult.php", ql::Endpoints::consultParams(typeId));
    }
    // A 400 ms delay on the main host keeps an answer outstanding long enough to send, replace or
    // drop a second request in the meantime.
    static void delayAnswers() { qltest::controlPost(mainHost(), "/control/faults", {{"host", "main"}, {"delayMs", 400}}); }
};

}  // namespace

TEST_F(ScreenRequestTest, ANewRequestTakesThePlaceOfTheOneRunning) {
    delayAnswers();
    ScreenRequest request;
    Receiver left, chosen;
    request.send(&left, news("189"));
    EXPECT_TRUE(request.isRunning());
    // 2 is the baseline plus this request.
    EXPECT_EQ(ql::NetworkActivity::count(), 2);
    request.send(&chosen, news("1826"));
    // Still 2 after the replacement, so the replaced request gave back its share.
    EXPECT_EQ(ql::NetworkActivity::count(), 2);
    ASSERT_TRUE(runUntil([&] { return !chosen.calls.empty(); }, 10000));
    EXPECT_EQ(chosen.calls, std::vector<std::string>{"getArray"});
    EXPECT_FALSE(request.isRunning());
    // Back to the baseline once the chosen answer has been delivered.
    EXPECT_EQ(ql::NetworkActivity::count(), 1);
    // Behind the second answer, the first would have come too.
    ASSERT_TRUE(qltest::runPending());
    EXPECT_TRUE(left.calls.empty());
}

TEST_F(ScreenRequestTest, AFailureSwitchesTheIndicatorOffOnce) {
    // Not marked once, so every main-host answer is dropped, including the one for the load
    // further down.
    qltest::controlPost(mainHost(), "/control/faults", {{"host", "main"}, {"dropAfterBytes", 0}});
    ScreenRequest request;
    Receiver receiver;
    request.send(&receiver, news("189"));
    ASSERT_TRUE(runUntil([&] { return !receiver.calls.empty(); }, 10000));
    EXPECT_EQ(receiver.calls, std::vector<std::string>{"fail"});
    EXPECT_EQ(ql::NetworkActivity::count(), 1);
    request.cancel();
    EXPECT_EQ(ql::NetworkActivity::count(), 1) << "a request that has ended is not cancelled again";

    std::optional<ql::HttpResult> result;
    ql::HttpRequestOptions plain;
    plain.url = news("189");
    plain.useResponseCache = false;
    request.load(plain, [&](ql::HttpResult r) { result = std::move(r); });
    // The callback form of load raises the indicator just as send does.
    EXPECT_EQ(ql::NetworkActivity::count(), 2);
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }, 10000));
    EXPECT_TRUE(result->error.has_value());
    EXPECT_FALSE(request.isRunning());
    EXPECT_EQ(ql::NetworkActivity::count(), 1);
}

TEST_F(ScreenRequestTest, NothingArrivesOnceItIsGone) {
    delayAnswers();
    Receiver receiver;
    bool loaded = false;
    {
        ScreenRequest request;
        request.send(&receiver, news("189"));
        ScreenRequest plain;
        ql::HttpRequestOptions options;
        options.url = news("1826");
        plain.load(options, [&](ql::HttpResult) { loaded = true; });
        EXPECT_TRUE(plain.isRunning());
        // 3 is the baseline plus the two requests in this scope.
        EXPECT_EQ(ql::NetworkActivity::count(), 3);
    }
    // Leaving the scope destroys both requests, and both shares of the indicator are given back.
    EXPECT_EQ(ql::NetworkActivity::count(), 1);
    // An answer asked for afterwards comes after theirs would have.
    ScreenRequest marker;
    Receiver later;
    // Under the same delay and sent later, this answer arrives after theirs would have. Waiting
    // for it, then draining, covers any late delivery.
    marker.send(&later, news("1827"));
    ASSERT_TRUE(runUntil([&] { return !later.calls.empty(); }, 10000));
    ASSERT_TRUE(qltest::runPending());
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_FALSE(loaded);
    EXPECT_EQ(ql::NetworkActivity::count(), 1);
}
