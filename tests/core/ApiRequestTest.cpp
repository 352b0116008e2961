// The API client end to end: the real transport, the response cache and the decoding against
// qinglan-service on loopback.

#include "api/Endpoints.h"
#include "api/ApiRequest.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace std::chrono_literals;

namespace {

struct Recorder : AnswerReceiver {
    std::vector<std::string> calls;
    RecordList records;
    std::optional<HttpError> error;

    void getJson(const std::optional<nlohmann::json>& a) override {
        calls.push_back(a ? "getJson " + std::to_string(a->size()) : "getJson nothing");
    }
    void getArray(const std::optional<RecordList>& items) override {
        calls.push_back(items ? "getArray " + std::to_string(items->size()) : "getArray nothing");
        if (items) records = *items;
    }
    void getArrayXingce(const RecordList& items) override {
        calls.push_back("getArrayXingce " + std::to_string(items.size()));
        records = items;
    }
    void getDidFailWithError(const std::optional<HttpError>& e) override {
        calls.push_back("fail");
        error = e;
    }
};

class ApiRequestTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        Preferences::standard().setObject("returncode", "1");
    }

    // Sends one request and runs the loop until its last callback (or the time-out).
    std::vector<std::string> fetch(Recorder& rec, const std::string& url, const std::string& identify = {},
                                   bool threadVariant = false) {
        std::shared_ptr<ApiRequest> request =
            threadVariant ? std::static_pointer_cast<ApiRequest>(OfflineApiRequest::create()) : ApiRequest::create();
        request->setDelegate(&rec);
        request->setIdentify(identify);
        NetworkActivity::on();
        request->getUrl(url);
        request.reset();  // the request keeps itself alive while it loads
        queue.runUntil([&] { return !rec.calls.empty() && rec.calls.back().rfind("getJson", 0) != 0; }, 15s);
        return rec.calls;
    }

    std::string url(Host host, const char* file, const std::string& params) {
        return Endpoints::apiUrl(host, file, params);
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(ApiRequestTest, AnswersReachTheDelegateOnTheMainQueue) {
    Recorder news;
    auto calls = fetch(news, url(Host::Content, "consult.php", "typeid=189"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("getJson", 0), 0u);
    ASSERT_FALSE(news.records.empty());
    for (const auto& r : news.records) {
        const auto& item = std::get<NewsItem>(r);
        EXPECT_FALSE(textOf(item.classTitle).empty());
        EXPECT_EQ(textOf(item.classImg), "189");
    }
    EXPECT_FALSE(NetworkActivity::visible());

    Recorder tagged;
    EXPECT_EQ(fetch(tagged, url(Host::Content, "consult.php", "typeid=1826"), "xingce").at(0).rfind("getArrayXingce", 0), 0u);
    EXPECT_FALSE(tagged.records.empty());

    // An error page is decoded like any answer: an empty object and an empty list.
    qltest::controlPost(service.config().hosts.main, "/control/faults",
                        {{"host", "content"}, {"status500", true}, {"once", true}});
    Recorder errorPage;
    EXPECT_EQ(fetch(errorPage, url(Host::Content, "consult.php", "typeid=189")), (Calls{"getJson 0", "getArray 0"}));
}

TEST_F(ApiRequestTest, CancelledOrAbandonedRequestsNeverCallBack) {
    qltest::controlPost(service.config().hosts.main, "/control/faults", {{"host", "*"}, {"delayMs", 400}});
    Recorder cancelled;
    auto request = ApiRequest::create();
    request->setDelegate(&cancelled);
    NetworkActivity::on();
    request->getUrl(url(Host::Main, "consult.php", "typeid=189"));
    request->cancel();
    EXPECT_FALSE(NetworkActivity::visible());

    // A delegate destroyed while its request loads is not called (and nothing crashes).
    auto gone = std::make_unique<Recorder>();
    auto orphan = ApiRequest::create();
    orphan->setDelegate(gone.get());
    orphan->getUrl(url(Host::Main, "consult.php", "typeid=1826"));
    gone.reset();

    queue.runUntil([&] { return !orphan->isLoading(); }, 5s);
    EXPECT_FALSE(orphan->isLoading());
    queue.runUntil([] { return false; }, 600ms);
    EXPECT_TRUE(cancelled.calls.empty());
    EXPECT_TRUE(orphan->classItems().has_value());  // it was decoded, for nobody
}

TEST_F(ApiRequestTest, FailedAnswersNeverReplaceTheStoredOne) {
    auto mainUrl = url(Host::Main, "consult.php", "typeid=189");
    Recorder good;
    fetch(good, mainUrl);
    ASSERT_FALSE(good.records.empty());

    // A 500 page, and a 200 page that does not open: both reach the screen, neither is stored.
    for (const nlohmann::json& fault : {nlohmann::json{{"status500", true}}, nlohmann::json{{"garbage", true}}}) {
        nlohmann::json body = fault;
        body["host"] = "main";
        body["once"] = true;
        qltest::controlPost(service.config().hosts.main, "/control/faults", body);
        Recorder failed;
        EXPECT_EQ(fetch(failed, mainUrl), (Calls{"getJson 0", "getArray 0"})) << fault.dump();
    }

    service.stop();
    Recorder offline;
    EXPECT_EQ(fetch(offline, mainUrl), good.calls);
    EXPECT_EQ(offline.records.size(), good.records.size());
}

TEST_F(ApiRequestTest, SlowAnswersArriveButSilenceFails) {
    // Two answers at once, each taking about 12 s: one arrives steadily, one stops for 11 s.
    auto slowUrl = url(Host::Main, "consult.php", "typeid=189");
    auto silentUrl = url(Host::Main, "headline.php", "");
    HttpRequestOptions plain;
    plain.url = slowUrl;
    plain.useResponseCache = false;
    const auto size = static_cast<long long>(httpLoadSync(plain).response.body.size());
    ASSERT_GT(size, 240);
    const auto& host = service.config().hosts.main;
    qltest::controlPost(host, "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/consult.php"}, {"slowBytesPerSec", size / 12}});
    qltest::controlPost(host, "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/headline.php"}, {"stallAfterBytes", 100}, {"stallMs", 11000}});

    Recorder slow, silent;
    for (auto [recorder, address] : {std::pair{&slow, &slowUrl}, std::pair{&silent, &silentUrl}}) {
        auto request = ApiRequest::create();
        request->setDelegate(recorder);
        request->getUrl(*address);
    }
    auto ended = [](const Recorder& r) { return !r.calls.empty() && r.calls.back().rfind("getJson", 0) != 0; };
    queue.runUntil([&] { return ended(slow) && ended(silent); }, 20s);
    EXPECT_EQ(slow.calls.size(), 2u);
    EXPECT_FALSE(slow.records.empty());
    ASSERT_EQ(silent.calls, (Calls{"fail"}));
    ASSERT_TRUE(silent.error);
    EXPECT_EQ(silent.error->code, HttpError::Code::TimedOut);
}

TEST_F(ApiRequestTest, StoredAnswersServeWhenTheHostIsUpButDropsTheRequest) {
    // The host answers its probe, then drops each request of the list: the stored list is read as
    // when the host is gone. A list never stored still fails, as does a request that wants the
    // network's answer only.
    auto storedUrl = url(Host::Main, "consult.php", "typeid=189");
    Recorder online;
    fetch(online, storedUrl);
    ASSERT_FALSE(online.records.empty());
    qltest::controlPost(service.config().hosts.main, "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/consult.php"}, {"dropAfterBytes", 0}});

    Recorder dropped;
    EXPECT_EQ(fetch(dropped, storedUrl), online.calls);
    EXPECT_EQ(dropped.records.size(), online.records.size());

    Recorder never;
    EXPECT_EQ(fetch(never, url(Host::Main, "consult.php", "typeid=1827")), (Calls{"fail"}));
    ASSERT_TRUE(never.error);
    EXPECT_EQ(never.error->code, HttpError::Code::ConnectionLost);

    Recorder fresh;
    auto request = ApiRequest::create();
    request->setDelegate(&fresh);
    request->setServeStored(false);
    request->getUrl(storedUrl);
    queue.runUntil([&] { return !fresh.calls.empty(); }, 15s);
    EXPECT_EQ(fresh.calls, (Calls{"fail"}));
}

TEST_F(ApiRequestTest, StoredAnswersServeWhileTheServiceIsDown) {
    auto mainUrl = url(Host::Main, "consult.php", "typeid=189");
    auto contentUrl = url(Host::Content, "consult.php", "typeid=189");
    Recorder online, onlineContent;
    fetch(online, mainUrl);
    fetch(onlineContent, contentUrl);
    ASSERT_FALSE(online.records.empty());

    service.stop();

    Recorder offline;
    EXPECT_EQ(fetch(offline, mainUrl), online.calls);
    EXPECT_EQ(offline.records.size(), online.records.size());

    // The content host's answers are served too: they are what the offline download fetched.
    Recorder content;
    EXPECT_EQ(fetch(content, contentUrl), onlineContent.calls);

    Recorder never;
    EXPECT_EQ(fetch(never, url(Host::Main, "consult.php", "typeid=1827")), (Calls{"fail"}));
    ASSERT_TRUE(never.error);
    EXPECT_EQ(never.error->code, HttpError::Code::CannotConnectToHost);
    EXPECT_FALSE(NetworkActivity::visible()) << "a failed request switches the indicator off as an answered one does";

    // The thread variant reports a network failure as empty answers.
    Recorder threadVariant;
    EXPECT_EQ(fetch(threadVariant, url(Host::Main, "consult.php", "typeid=1828"), "mianshi", true),
              (Calls{"getJson nothing", "getArray nothing"}));
}
