/*
 * Implements the news command with two actions, both driven by a RunLoop that serves as the main
 * queue while the action runs. offline fetches the headline list and the recommended list through
 * ApiRequest, hands them to OfflineDownload, and waits for its completion hook. article sends a
 * StoredFirstRequest: a stored copy can be shown first and a fresh answer can replace it, and the
 * request's events record which one was last. news() checks the arguments, loads the
 * configuration, prepares the data folder and column files, runs the action, synchronizes
 * preferences and clears the main queue.
 */
#include "ToolCommands.h"

#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "api/StoredAnswer.h"
#include "api/StoredFirstRequest.h"
#include "news/ArticleHtml.h"
#include "news/ArticleSource.h"
#include "platform/Clock.h"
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
    "       qinglan-tool news article ID [--typeid T] [--config FILE]\n"
    "  offline: runs the news home's offline download: the headlines, the four category columns and\n"
    "  the recommended news of the subscribed columns are fetched ahead into the response cache of\n"
    "  the data folder. Prints the progress as the status bar shows it, then the totals. Exit status\n"
    "  0 when every article was stored, 1 when any failed or the lists could not be had.\n"
    "  article: the article ID (of column T) as the article view gets it: the stored copy at once\n"
    "  when there is one, replaced by the service's answer when that comes and can be read. The\n"
    "  first line says which it is (\"fresh\", or \"stored\" and the offline mark), then the title,\n"
    "  the time and the page the view shows. Exit status 0 when an article was had, 1 when not.\n";

// The list an answer brought, or an empty one once it failed.
class ListReceiver : public ql::AnswerReceiver {
public:
    // Empty until the first callback. Every callback sets it, to an empty vector on failure or
    // missing records, and that is what ends fetchList's wait.
    std::optional<std::vector<ql::NewsItem>> items;
    void getArray(const std::optional<ql::RecordList>& records) override {
        items = records ? ql::recordsOf<ql::NewsItem>(*records) : std::vector<ql::NewsItem>{};
    }
    // Headline answers arrive through their own callback and are converted like ordinary lists.
    void getArrayHeadline(const ql::RecordList& records) override { items = ql::recordsOf<ql::NewsItem>(records); }
    void getDidFailWithError(const std::optional<ql::HttpError>&) override { items = std::vector<ql::NewsItem>{}; }
};

// The list the news home would show for `file` and `params`, as it asks for it.
std::vector<ql::NewsItem> fetchList(ql::RunLoop& loop, const char* file, std::string_view params) {
    ListReceiver receiver;
    auto request = ql::ApiRequest::create();
    request->setDelegate(&receiver);
    request->getUrl(ql::Endpoints::apiUrl(ql::Host::Content, file, params));
    // Waits at most 15 s for any callback. After a time-out the value stays empty and the function
    // returns an empty list.
    loop.runUntil([&] { return receiver.items.has_value(); }, std::chrono::seconds(15));
    // Cancelled before the receiver, a local, goes out of scope, so no later answer reaches it.
    request->cancel();
    return receiver.items.value_or(std::vector<ql::NewsItem>{});
}

int offline(ql::RunLoop& loop) {
    // The two lists are fetched one after the other on the same loop. The recommended list's
    // parameters come from the file of subscribed columns.
    const auto headlines = fetchList(loop, "headline.php", ql::Endpoints::kHeadlineParams);
    const auto recommended = fetchList(
        loop, "consult_recommend.php", ql::NewsColumns::recommendParams(ql::ColumnFiles::read(ql::ColumnFiles::kSubscribed)));
    // Only a warning: the download still starts with whatever lists arrived, possibly both empty.
    if (headlines.empty() && recommended.empty()) std::cerr << "qinglan-tool: no headlines and no recommended news\n";

    bool complete = false;
    std::string last;
    ql::OfflineDownload::Hooks hooks;
    // Prints progress only when the text changes and ignores the fraction, so many updates with
    // the same text give one line.
    hooks.setOverlay = [&](float, const std::string& text) {
        if (text == last) return;
        last = text;
        std::cout << text << std::endl;
    };
    // Sets complete. Together with the run no longer running, this ends the wait below.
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
    // The wait ended without the completion hook, at the ten-minute limit, so the run is stopped
    // and the command fails.
    if (!complete) {
        run.stop();
        std::cerr << "qinglan-tool: the offline download did not complete\n";
        return 1;
    }
    const auto totals = run.totals();
    // Success needs no failed article and at least one stored. For example, stored 0 and failed 0
    // (nothing to fetch) still gives 1.
    return totals.failed == 0 && totals.stored > 0 ? 0 : 1;
}

// The article as the view would have it once the service has answered or failed.
class ArticleReceiver : public ql::AnswerReceiver {
public:
    // Each readable, non-empty answer replaces the article with its first item. An answer that is
    // null or empty leaves an earlier stored copy in place.
    std::optional<ql::NewsItem> article;
    void getArray(const std::optional<ql::RecordList>& records) override {
        if (!records) return;
        const auto items = ql::recordsOf<ql::NewsItem>(*records);
        if (!items.empty()) article = items.front();
    }
};

int article(ql::RunLoop& loop, const std::string& id, const std::string& typeId) {
    ArticleReceiver receiver;
    // Holds the stored copy's time while the stored copy is the one shown. freshArrived clears it,
    // so the output then says "fresh".
    std::optional<std::time_t> storedAt;
    bool ended = false;
    ql::StoredFirstRequest request;
    request.setEvents({.storedShown = [&](std::time_t at) { storedAt = at; },
                       .freshArrived = [&] { storedAt.reset(); },
                       .failedOverStored = [&] { ended = true; }});
    request.send(&receiver, ql::ArticleSource::url(id, typeId), ql::ArticleSource::storedAs(id, typeId));
    // Ends when the request stops loading or a failure falls back on the stored copy, and at most
    // after 30 s.
    loop.runUntil([&] { return ended || !request.isLoading(); }, std::chrono::seconds(30));
    request.cancel();
    // Neither a stored copy nor a readable fresh answer produced an article.
    if (!receiver.article) {
        std::cerr << "qinglan-tool: article " << id << ": nothing stored and no readable answer from the service\n";
        return 1;
    }
    // The offline mark is built from the stored time and the current clock.
    if (storedAt) std::cout << "stored · " << ql::StoredAnswer::markerText(*storedAt, ql::Clock::now()) << "\n";
    else std::cout << "fresh\n";
    const ql::NewsItem& a = *receiver.article;
    std::cout << ql::textOf(a.classTitle) << "\n" << a.absoluteTime() << "\n"
              << ql::ArticleHtml::prepare(ql::textOf(a.classUrl)) << std::endl;
    return 0;
}

}  // namespace

int news(const Args& args) {
    if (wantsHelp(args, kUsage)) return 0;
    std::string configPath, action, id, typeId;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config" || args[i] == "--typeid") {
            if (i + 1 >= args.size()) return badArguments(args[i] + " needs a value", kUsage);
            (args[i] == "--config" ? configPath : typeId) = args[i + 1];
            ++i;
        } else if (args[i].starts_with("--")) {
            return badArguments("unknown option " + args[i], kUsage);
        } else if (action.empty()) {
            action = args[i];
        } else if (action == "article" && id.empty()) {
            id = args[i];
        } else {
            return badArguments("unexpected argument " + args[i], kUsage);
        }
    }
    // The action is checked after the whole loop, so options may come before it.
    if (action != "offline" && action != "article")
        return badArguments(action.empty() ? "an action is needed" : "unknown action " + action, kUsage);
    if (action == "article" && id.empty()) return badArguments("article needs an ID", kUsage);
    // --typeid only means something for article and is refused with offline.
    if (action == "offline" && !typeId.empty()) return badArguments("--typeid goes with article", kUsage);
    if (!useConfiguration(configPath)) return 2;
    // The data folder and column files are prepared before any request. offline reads the
    // subscribed-columns file.
    ql::paths::prepare();
    ql::ColumnFiles::ensure();

    ql::RunLoop loop;
    // The loop is a local, so it is registered as the main queue only for the action and
    // unregistered before it goes out of scope.
    ql::MainQueue::setMain(&loop);
    const int status = action == "offline" ? offline(loop) : article(loop, id, typeId);
    // Preferences are written out after the action, whatever its status.
    ql::Preferences::standard().synchronize();
    ql::MainQueue::setMain(nullptr);
    return status;
}

}  // namespace qltool
