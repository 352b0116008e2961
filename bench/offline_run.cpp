// One offline news run against a running qinglan-service, timed from its start until it reports
// complete (every article answer stored). Writes the article addresses it asked for, one per
// line, so that the same fetches can be timed with another client.
//
//   qinglan_offline_run --config CLIENT.json --urls FILE

#include "CoreRun.h"

#include "api/Endpoints.h"
#include "api/StoredAnswer.h"
#include "news/ColumnFiles.h"
#include "news/NewsColumns.h"
#include "news/OfflineDownload.h"
#include "platform/RunLoop.h"
#include "protocol/Envelope.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace ql;

namespace {

// Bypasses the response cache so the answer comes from the service. Parsing does not throw, and
// any failure yields an empty list. At most `limit` records are taken from `key`.
std::vector<NewsItem> fetch(std::string_view file, std::string_view params, const char* key, size_t limit) {
    HttpRequestOptions request;
    request.url = Endpoints::apiUrl(Host::Content, file, params);
    request.useResponseCache = false;
    auto text = Envelope::open(httpLoadSync(request).response.body);
    if (!text) return {};
    auto answer = nlohmann::json::parse(*text, nullptr, false);
    if (!answer.is_object()) return {};
    return recordsOf<NewsItem>(StoredAnswer::newsRecords(answer, key, limit));
}

// The article address the offline run fetches for one item and column.
std::string articleUrl(const NewsItem& item, const std::string& typeId) {
    return Endpoints::apiUrl(Host::Content, "consult_article.php", Endpoints::consultArticleParams(textOf(item.classId), typeId));
}

}  // namespace

int main(int argc, char** argv) {
    std::string config, urls;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--config") config = argv[i + 1];
        else if (a == "--urls") urls = argv[i + 1];
    }
    if (config.empty() || urls.empty()) {
        std::fprintf(stderr, "usage: qinglan_offline_run --config CLIENT.json --urls FILE\n");
        return 2;
    }
    if (!useClientConfiguration(config, "qinglan_offline_run")) return 2;
    RunLoop loop;
    // OfflineDownload's callbacks reach this loop, and they run only while runUntil pumps it.
    MainQueue::setMain(&loop);

    ColumnFiles::ensure();
    // Both lists are fetched before the clock starts, so the timing covers only the download.
    auto headlines = fetch("headline.php", Endpoints::kHeadlineParams, "headline_arr", 3);
    auto recommended = fetch("consult_recommend.php",
                             NewsColumns::recommendParams(ColumnFiles::read(ColumnFiles::kSubscribed)), "consult_list_arr", 10);
    OfflineDownload download({});
    download.setHeadlines(headlines);
    download.setRecommended(recommended);

    const auto started = std::chrono::steady_clock::now();
    download.start();
    // After 120 s without completion, running() stays true and the exit code is 1.
    loop.runUntil([&] { return !download.running(); }, std::chrono::seconds(120));
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    std::ofstream out(urls);
    int count = 0;
    auto write = [&](const std::vector<NewsItem>& list, const std::string& typeId) {
        for (const auto& item : list) {
            // An empty column means the item carries its own column in classImg, as the
            // recommended items below do.
            out << articleUrl(item, typeId.empty() ? textOf(item.classImg) : typeId) << '\n';
            ++count;
        }
    };
    write(headlines, "2000");
    for (auto stage : {OfflineDownload::Mianshi, OfflineDownload::Shenglun, OfflineDownload::Xingce, OfflineDownload::Guokao})
        write(download.categoryList(stage).value_or(std::vector<NewsItem>{}), OfflineDownload::typeIdOf(stage));
    write(recommended, "");
    std::printf("%.1f %d\n", ms, count);
    // The main queue is cleared before the RunLoop it points to is destroyed.
    MainQueue::setMain(nullptr);
    return download.running() ? 1 : 0;
}
