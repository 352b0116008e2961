// The offline news download against qinglan-service: what a run asks for, stage by stage, how a
// stop and a failed category list end it, and what the user is shown.

#include "api/Endpoints.h"
#include "api/ResponseCache.h"
#include "api/StoredAnswer.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "news/OfflineDownload.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/SandboxPaths.h"
#include "protocol/Envelope.h"

#include <gtest/gtest.h>

#include <map>

using namespace ql;
using namespace std::chrono_literals;

namespace {

class OfflineDownloadTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        Preferences::standard().setObject("returncode", "1");
        // Twenty entries per column list, as in a full run of the real service.
        qltest::controlPost(mainHost(), "/control/news", {{"pageSize", 20}});
    }
    void TearDown() override {
        download.reset();
        ClientTest::TearDown();
    }

    // A list as the news home holds it, straight from the service.
    std::vector<NewsItem> fetch(std::string_view file, std::string_view params, const char* key, size_t limit) {
        HttpRequestOptions request;
        request.url = Endpoints::apiUrl(Host::Content, file, params);
        request.useResponseCache = false;
        auto text = Envelope::open(httpLoadSync(request).response.body);
        if (!text) return {};
        return recordsOf<NewsItem>(StoredAnswer::newsRecords(nlohmann::json::parse(*text), key, limit));
    }

    void make() {
        OfflineDownload::Hooks hooks;
        hooks.dim = [this] { shown.push_back("dim"); };
        hooks.undim = [this] { shown.push_back("undim"); };
        hooks.setOverlay = [this](float progress, const std::string& text) {
            shown.push_back(text);
            if (onStep) onStep(progress);
        };
        hooks.completeOverlay = [this](const std::string& totals) {
            shown.push_back("complete");
            completeText = totals;
            if (onComplete) onComplete();
        };
        hooks.hideOverlayLater = [this] { shown.push_back("hide later"); };
        hooks.categoryListEmpty = [this] { ++emptyLists; };
        download = std::make_unique<OfflineDownload>(hooks);
        download->setHeadlines(fetch("headline.php", Endpoints::kHeadlineParams, "headline_arr", 3));
        recommended = fetch("consult_recommend.php", "typeid[]=189&typeid[]=1828&typeid[]=2044&", "consult_list_arr", 10);
        download->setRecommended(recommended);
    }

    bool runToEnd() {
        return queue.runUntil([&] { return !download->running() && !shown.empty() && shown.back() == "undim"; }, 20s);
    }

    // Runs the loop until `done` holds, looking again at least every 20 ms: for conditions that
    // no task of the loop changes, such as the service's records.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            queue.runUntil([] { return false; }, 20ms);
        }
        return true;
    }

    // Article requests the service has answered (it logs each as it answers them).
    int articlesAnswered() {
        int n = 0;
        for (const auto& [type, count] : articlesAsked()) n += count;
        return n;
    }

    // Article requests the service saw, by column type id.
    std::map<std::string, int> articlesAsked() {
        std::map<std::string, int> out;
        auto log = qltest::controlGet(mainHost(), "/control/records?kind=api");
        for (const auto& r : log["records"]) {
            const auto& d = r["data"];
            if (d["file"] != "consult_article.php") continue;
            std::string params = d["params"];
            EXPECT_EQ(d["host"], "content") << params;
            ++out[params.substr(params.find("&typeid=") + 8)];
        }
        return out;
    }

    std::unique_ptr<OfflineDownload> download;
    std::vector<NewsItem> recommended;
    std::vector<std::string> shown;
    int emptyLists = 0;
    std::function<void(float progress)> onStep;  // after each overlay update is recorded
    std::function<void()> onComplete;
    std::string completeText;  // what the completed overlay says
};

TEST_F(OfflineDownloadTest, AFullRunAsksEveryArticleOnceAndEndsAtNinetyNinePercent) {
    make();
    ASSERT_TRUE(download->start());
    EXPECT_FALSE(download->start()) << "one run at a time";
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(download->requestsSent(), (std::array<int, 6>{3, 20, 20, 20, 20, 10}));
    EXPECT_NEAR(download->progress(), 0.99f, 1e-5);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.front(), "dim");
    EXPECT_EQ(shown[shown.size() - 3], "正在离线: 99%");
    EXPECT_EQ(shown[shown.size() - 2], "complete");
    EXPECT_EQ(download->totals(), (OfflineDownload::Totals{93, 0}));
    EXPECT_EQ(completeText, "离线完成：已保存 93 篇");

    // The recommended entries are asked for under their own column; the rest under the stage's.
    std::map<std::string, int> expected = {{"2000", 3}, {"1828", 20}, {"1827", 20}, {"1826", 20}, {"189", 20}};
    ASSERT_EQ(recommended.size(), 10u);
    for (const auto& r : recommended) ++expected[textOf(r.classImg)];
    // Complete means answered: the service has seen every article request by then.
    EXPECT_EQ(articlesAsked(), expected);
    // Each answer is stored by the response cache under the address the article was asked at.
    auto first = download->categoryList(OfflineDownload::Guokao)->front();
    EXPECT_TRUE(ResponseCache::entryForRequest(Endpoints::apiUrl(
        Host::Content, "consult_article.php", Endpoints::consultArticleParams(textOf(first.classId), "189"))));

    // A second run walks the lists kept from the first.
    shown.clear();
    ASSERT_TRUE(download->start());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(download->requestsSent(), (std::array<int, 6>{3, 20, 20, 20, 20, 10}));
}

// An article whose answer is a server error or does not open is not stored: the run counts it as
// failed and says so when it is complete, and the bar still fills (its answer did come).
TEST_F(OfflineDownloadTest, TheRunCountsStoredAndFailedArticles) {
    for (const nlohmann::json& fault :
         {nlohmann::json{{"status500", true}}, nlohmann::json{{"garbage", true}}, nlohmann::json{{"status500", true}}}) {
        nlohmann::json f = fault;
        f["host"] = "content";
        f["path"] = "/API/qlmobile/consult_article.php";
        f["once"] = true;
        ASSERT_EQ(qltest::controlPost(mainHost(), "/control/faults", f).response.status, 200);
    }
    make();
    ASSERT_TRUE(download->start());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(download->totals(), (OfflineDownload::Totals{90, 3}));
    EXPECT_EQ(completeText, "离线完成：已保存 90 篇，3 篇失败");
    EXPECT_EQ(shown[shown.size() - 3], "正在离线: 99%");
}

TEST_F(OfflineDownloadTest, TheProgressCountsAnswersNotRequests) {
    // Every article is held by the service before it is answered, and logged as it is answered:
    // each step of the bar is checked against what the service has sent by then.
    qltest::controlPost(mainHost(), "/control/faults",
                        {{"host", "content"}, {"path", "/API/qlmobile/consult_article.php"}, {"delayMs", 400}});
    // No one answer is worth more than a headline's.
    const double largestShare = OfflineDownload::kShares[OfflineDownload::Headlines] / 3;
    int steps = 0;
    onStep = [&](float progress) {
        if (steps++ == 0) return;  // the start, at 0
        const int answered = articlesAnswered();
        EXPECT_LE(steps - 1, answered) << "step " << steps - 1 << " counts an answer not sent yet";
        EXPECT_LE(progress, answered * largestShare + 1e-6) << "step " << steps - 1;
    };
    int answeredAtEnd = -1;
    onComplete = [&] { answeredAtEnd = articlesAnswered(); };
    make();
    ASSERT_TRUE(download->start());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(answeredAtEnd, 93) << "complete only once every answer is in";

    // The bar only ever grew, one answer at a time, and was full when the run was complete.
    std::vector<std::string> running;
    for (const auto& text : shown)
        if (text.starts_with("正在离线")) running.push_back(text);
    EXPECT_EQ(running.size(), 94u) << "the start and one per answer";
    auto percent = [](const std::string& text) { return std::stoi(text.substr(text.find(": ") + 2)); };
    for (size_t i = 1; i < running.size(); ++i) EXPECT_LE(percent(running[i - 1]), percent(running[i])) << i;
    EXPECT_EQ(shown[shown.size() - 3], "正在离线: 99%");
    EXPECT_EQ(shown[shown.size() - 2], "complete");
}

TEST_F(OfflineDownloadTest, AStopEndsTheRunAtOnceAndANewRunCanStart) {
    // The 行测 list is held back, so the run stands still after 申论 has walked, with the
    // articles of the first stages still unanswered.
    qltest::controlPost(mainHost(), "/control/news", {{"delayMs", {{"1826", 3000}}}});
    qltest::controlPost(mainHost(), "/control/faults",
                        {{"host", "content"}, {"path", "/API/qlmobile/consult_article.php"}, {"delayMs", 1000}});
    make();
    ASSERT_TRUE(download->start());
    ASSERT_TRUE(queue.runUntil([&] { return download->requestsSent()[OfflineDownload::Shenglun] == 20; }, 10s));
    download->stop();
    EXPECT_FALSE(download->running()) << "stopped, not stopping";
    EXPECT_EQ(download->requestsSent(), (std::array<int, 6>{3, 20, 20, 0, 0, 0}));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "undim");
    EXPECT_EQ(shown.back(), "hide later");
    EXPECT_EQ(NetworkActivity::count(), 0) << "no request is out any more";

    // Nothing of the stopped run shows afterwards, though the service has answered every article
    // request that reached it, and an answer asked for after those has come through the queue.
    const auto atStop = shown;
    const float progress = download->progress();
    ASSERT_TRUE(waitFor([&] {
        const auto held = qltest::controlGet(mainHost(), "/control/faults")["faults"][0];
        return held["matched"] > 0 && held["holding"] == 0;
    }, 10s));
    HttpRequestOptions later;
    later.url = Endpoints::apiUrl(Host::Content, "headline.php", Endpoints::kHeadlineParams);
    later.useResponseCache = false;
    bool laterAnswered = false;
    auto call = httpLoad(later, [&](const HttpResult&) { laterAnswered = true; });
    ASSERT_TRUE(queue.runUntil([&] { return laterAnswered; }, 10s));
    EXPECT_EQ(shown, atStop);
    EXPECT_EQ(download->progress(), progress);

    // A new run starts at once and completes.
    qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object());
    qltest::controlPost(mainHost(), "/control/news", {{"pageSize", 20}});
    shown.clear();
    ASSERT_TRUE(download->start());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(shown[shown.size() - 2], "complete");
}

TEST_F(OfflineDownloadTest, FailedCategoryListsCountAsEmptyAndTheRunGoesOn) {
    qltest::controlPost(mainHost(), "/control/faults",
                        {{"host", "content"}, {"path", "/API/qlmobile/consult.php"}, {"status500", true}});
    make();
    ASSERT_TRUE(download->start());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(download->requestsSent(), (std::array<int, 6>{3, 0, 0, 0, 0, 10}));
    EXPECT_EQ(emptyLists, 4);
    EXPECT_FALSE(download->categoryList(OfflineDownload::Mianshi));
    EXPECT_EQ(shown[shown.size() - 2], "complete");
}

}  // namespace
