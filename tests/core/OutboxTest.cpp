// The outbox against qinglan-service: what cannot be sent is kept in the database and goes, in
// order, once the service answers again, also after a restart; the oldest go beyond the limit.

#include "ClientTest.h"
#include "ServiceControl.h"
#include "api/Endpoints.h"
#include "database/LocalDatabase.h"
#include "outbox/Outbox.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace std::chrono_literals;

namespace {

class OutboxTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        Outbox::shared().reset(50ms);  // retries come quickly here
    }
    static Outbox& outbox() { return Outbox::shared(); }
    static Outbox::Entry event(int n) {
        return {"analytics", Endpoints::analyticsUrl(), nlohmann::json{{"event", "event"}, {"n", n}}.dump()};
    }
    // The numbers of the events the service recorded, in the order it got them.
    std::vector<int> recorded() {
        std::vector<int> out;
        const auto all = qltest::controlGet(mainHost(), "/control/records?kind=analytics");
        for (const auto& r : all["records"])
            out.push_back(r["data"]["n"]);
        return out;
    }
    void failAnalytics() {
        qltest::controlPost(mainHost(), "/control/faults", {{"host", "main"}, {"path", "/analytics/"}, {"status500", true}});
    }
    void healService() { qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object()); }
    bool drained() { return queue.runUntil([] { return Outbox::shared().pending() == 0; }, 10s); }
};

TEST_F(OutboxTest, WhatTheServiceRefusedGoesInOrderOnceItAnswers) {
    failAnalytics();
    for (int n = 1; n <= 3; ++n) outbox().add(event(n));
    queue.runUntil([] { return false; }, 300ms);  // several tries, each refused
    EXPECT_EQ(outbox().pending(), 3);
    EXPECT_TRUE(recorded().empty());

    healService();
    ASSERT_TRUE(drained());
    EXPECT_EQ(recorded(), (std::vector<int>{1, 2, 3}));
}

TEST_F(OutboxTest, KeptEntriesSurviveARestart) {
    failAnalytics();
    outbox().add(event(7));
    queue.runUntil([] { return false; }, 100ms);
    // The app goes away with the entry unsent; a new start finds it in the database.
    outbox().reset(50ms);
    LocalDatabase::closeSharedDatabase();
    healService();
    EXPECT_EQ(outbox().pending(), 1);
    outbox().flush();
    ASSERT_TRUE(drained());
    EXPECT_EQ(recorded(), (std::vector<int>{7}));
}

TEST_F(OutboxTest, BeyondTheLimitTheOldestAreDropped) {
    failAnalytics();
    for (int n = 1; n <= Outbox::kLimit + 3; ++n) outbox().add(event(n));
    EXPECT_EQ(outbox().pending(), Outbox::kLimit);
    EXPECT_EQ(outbox().dropped(), 3);
    healService();
    ASSERT_TRUE(drained());
    const auto got = recorded();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), Outbox::kLimit + 3);
    // Whatever was tried while the service refused came back; nothing older than 4 was sent after it.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](int n) { return n >= 4; }), Outbox::kLimit);
}

}  // namespace
