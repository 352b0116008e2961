#include "ToolCommands.h"

#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "news/ColumnFiles.h"
#include "news/NewsColumns.h"
#include "news/OfflineDownload.h"
#include "platform/MainQueue.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/SandboxPaths.h"

#include <iostream>

namespace qltool {

namespace {

constexpr const char* kUsage =
    "usage: qinglan-tool news offline [--config FILE]\n"
    "  Runs the news home's offline download: the headlines, the four category columns and the\n"
    "  recommended news of the subscribed columns are fetched ahead into the response cache of the\n"
    "  data folder. Prints the progress as the status bar shows it, then the totals.\n"
    "  Exit status 0 when every article was stored, 1 when any failed or the lists could not be had.\n";

// The list an answer brought, or an empty one once it failed.
class ListReceiver : public ql::AnswerReceiver {
public:
    std::optional<std::vector<ql::NewsItem>> items;
    void getArray(const std::optional<ql::RecordList>& records) override {
        items = records ? ql::recordsOf<ql::NewsItem>(*records) : std::vector<ql::NewsItem>{};
    }
    void getArrayHeadline(const ql::RecordList& records) override { items = ql::recordsOf<ql::NewsItem>(records); }
    void getDidFailWithError(const std::optional<ql::HttpError>&) override { items = std::vector<ql::NewsItem>{}; }
};

// The list the news home would show for `file` and `params`, as it asks for it.
std::vector<ql::NewsItem> fetchList(ql::RunLoop& loop, const char* file, std::string_view params) {
    ListReceiver receiver;
    auto request = ql::ApiRequest::create();
    request->setDelegate(&receiver);
    request->getUrl(ql::Endpoints::apiUrl(ql::Host::Content, file, params));
    loop.runUntil([&] { return receiver.items.has_value(); }, std::chrono::seconds(15));
    request->cancel();
    return receiver.items.value_or(std::vector<ql::NewsItem>{});
}

int offline(ql::RunLoop& loop) {
    const auto headlines = fetchList(loop, "headline.php", ql::Endpoints::kHeadlineParams);
    const auto recommended = fetchList(
        loop, "consult_recommend.php", ql::NewsColumns::recommendParams(ql::ColumnFiles::read(ql::ColumnFiles::kSubscribed)));
    if (headlines.empty() && recommended.empty()) std::cerr << "qinglan-tool: no headlines and no recommended news\n";

    bool complete = false;
    std::string last;
    ql::OfflineDownload::Hooks hooks;
    hooks.setOverlay = [&](float, const std::string& text) {
        if (text == last) return;
        last = text;
        std::cout << text << std::endl;
    };
    hooks.completeOverlay = [&](const std::string& totals) {
        std::cout << totals << std::endl;
        complete = true;
    };
    ql::OfflineDownload run(std::move(hooks));
    run.setHeadlines(headlines);
    run.setRecommended(recommended);
    run.start();
    // Every article request times out after the client's silence limit; the run ends by then.
    loop.runUntil([&] { return complete && !run.running(); }, std::chrono::minutes(10));
    if (!complete) {
        run.stop();
        std::cerr << "qinglan-tool: the offline download did not complete\n";
        return 1;
    }
    const auto totals = run.totals();
    return totals.failed == 0 && totals.stored > 0 ? 0 : 1;
}

}  // namespace

int news(const Args& args) {
    if (wantsHelp(args, kUsage)) return 0;
    std::string configPath, action;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) return badArguments("--config needs a FILE", kUsage);
            configPath = args[++i];
        } else if (args[i].starts_with("--")) {
            return badArguments("unknown option " + args[i], kUsage);
        } else if (action.empty()) {
            action = args[i];
        } else {
            return badArguments("one action only", kUsage);
        }
    }
    if (action != "offline") return badArguments(action.empty() ? "an action is needed" : "unknown action " + action, kUsage);
    if (!useConfiguration(configPath)) return 2;
    ql::paths::prepare();
    ql::ColumnFiles::ensure();

    ql::RunLoop loop;
    ql::MainQueue::setMain(&loop);
    const int status = offline(loop);
    ql::Preferences::standard().synchronize();
    ql::MainQueue::setMain(nullptr);
    return status;
}

}  // namespace qltool
