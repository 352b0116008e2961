/*
 * Runs an offline download in the background. start asks the content host for four category lists,
 * then starts one thread per walking stage and one finishing thread. The stages take turns through
 * counter_. Each one sends a download request per article of its list and keeps the call in
 * calls_. Each call's end counts it and adds its part of the progress, and the finishing thread
 * reports the totals on the main queue once all stages have walked and calls_ is empty. run_ and
 * self_ make late answers and tasks of a stopped or destroyed run do nothing.
 */
#include "news/OfflineDownload.h"

#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "api/StoredAnswer.h"
#include "news/ArticleSource.h"
#include "platform/MainQueue.h"
#include "platform/NetworkActivity.h"

#include <cstdio>

namespace ql {

namespace {

constexpr int kFirstTurn = -7;  // the counter at the start of a run: stage n begins at −8 + n
constexpr int kAllWalked = -1;  // all six walking stages done or skipped

}  // namespace

// Receives one category list: the tagged callback on an answer with a list; getArray or a
// failure otherwise.
class OfflineDownload::CategoryReceiver : public AnswerReceiver {
public:
    CategoryReceiver(OfflineDownload& owner, Stage stage) : owner_(owner), stage_(stage) {}
    void getArrayGuokao(const RecordList& items) override { owner_.categoryAnswered(stage_, items); }
    void getArrayXingce(const RecordList& items) override { owner_.categoryAnswered(stage_, items); }
    void getArrayShenglun(const RecordList& items) override { owner_.categoryAnswered(stage_, items); }
    void getArrayMianshi(const RecordList& items) override { owner_.categoryAnswered(stage_, items); }
    // Both the untagged callback and a failure settle the stage with no list.
    void getArray(const std::optional<RecordList>&) override { owner_.categoryAnswered(stage_, std::nullopt); }
    void getDidFailWithError(const std::optional<HttpError>&) override { owner_.categoryAnswered(stage_, std::nullopt); }

private:
    OfflineDownload& owner_;
    Stage stage_;
};

OfflineDownload::OfflineDownload(Hooks hooks)
    : hooks_(std::move(hooks)), self_(std::make_shared<OfflineDownload*>(this)) {
    // There is one receiver per walking stage, indexed by stage, although start hands only the
    // four category stages a request.
    for (int s = 0; s < kWalkingStages; ++s)
        receivers_.push_back(std::make_unique<CategoryReceiver>(*this, static_cast<Stage>(s)));
}

OfflineDownload::~OfflineDownload() {
    // self_ is reset before halt, so a callback or task arriving while the threads are joined
    // already sees the object as gone.
    self_.reset();
    halt();
}

const char* OfflineDownload::typeIdOf(Stage stage) {
    switch (stage) {
    case Headlines: return "2000";
    case Mianshi: return "1828";
    case Shenglun: return "1827";
    case Xingce: return "1826";
    case Guokao: return "189";
    // Recommended has no fixed id; its walk uses each article's classImg instead.
    default: return "";
    }
}

void OfflineDownload::setHeadlines(std::vector<NewsItem> items) {
    std::lock_guard lock(mutex_);
    headlines_ = std::move(items);
}

void OfflineDownload::setRecommended(std::vector<NewsItem> items) {
    std::lock_guard lock(mutex_);
    recommended_ = std::move(items);
}

float OfflineDownload::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::optional<std::vector<NewsItem>> OfflineDownload::categoryList(Stage stage) const {
    std::lock_guard lock(mutex_);
    return categories_[stage];
}

std::array<int, OfflineDownload::kWalkingStages> OfflineDownload::requestsSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

OfflineDownload::Totals OfflineDownload::totals() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

std::string OfflineDownload::completeText(const Totals& totals) {
    std::string text = "离线完成：已保存 " + std::to_string(totals.stored) + " 篇";
    // With 12 stored and 3 failed this gives "离线完成：已保存 12 篇，3 篇失败"; with no failures the second
    // part is left off.
    if (totals.failed > 0) text += "，" + std::to_string(totals.failed) + " 篇失败";
    return text;
}

std::string OfflineDownload::runningText(float progress) {
    char text[64];
    // %.0f rounds, so a progress of 0.456 shows as "正在离线: 46%".
    std::snprintf(text, sizeof text, "正在离线: %.0f%%", static_cast<double>(progress) * 100);
    return text;
}

void OfflineDownload::post(std::function<void()> task) {
    auto alive = std::weak_ptr<OfflineDownload*>(self_);
    // The run number is taken at posting, so a task posted before a stop or a new start finds run_
    // moved on and is dropped.
    MainQueue::main().post([this, alive, run = run_.load(), task = std::move(task)] {
        if (alive.lock() && run == run_.load()) task();
    });
}

bool OfflineDownload::start() {
    // Only one run at a time; the previous run's threads are joined before threads_ is reused.
    if (running_.load()) return false;
    joinThreads();
    // A new run number makes every answer and posted task of the earlier run do nothing.
    ++run_;
    stop_ = false;
    {
        std::lock_guard lock(mutex_);
        // categories_ is not cleared, so a list kept from an earlier run lets its stage walk
        // without waiting for a new answer.
        settled_ = {};
        sent_ = {};
        totals_ = {};
        progress_ = 0;
        counter_ = kFirstTurn;
    }
    if (hooks_.dim) hooks_.dim();

    for (auto& request : categoryRequests_) request->cancel();
    categoryRequests_.clear();
    struct Ask {
        Stage stage;
        const char* tag;
    };
    // Only the four category stages get a list request, each tagged and given its own stage's
    // receiver.
    for (Ask ask : {Ask{Guokao, "guokao"}, Ask{Xingce, "xingce"}, Ask{Shenglun, "shenglun"}, Ask{Mianshi, "mianshi"}}) {
        auto request = OfflineApiRequest::create();
        request->setDelegate(receivers_[ask.stage].get());
        request->setIdentify(ask.tag);
        request->getUrl(Endpoints::apiUrl(Host::Content, "consult.php", Endpoints::consultParams(typeIdOf(ask.stage))));
        categoryRequests_.push_back(std::move(request));
    }
    NetworkActivity::on();

    if (hooks_.setOverlay) hooks_.setOverlay(0, runningText(0));
    if (hooks_.showOverlay) hooks_.showOverlay();

    // running_ is set before the threads exist; the finishing thread or halt clears it.
    running_ = true;
    for (int s = 0; s < kWalkingStages; ++s) threads_.emplace_back([this, s] { walk(static_cast<Stage>(s)); });
    threads_.emplace_back([this] { finish(); });
    return true;
}

void OfflineDownload::walk(Stage stage) {
    // The lock is held for the whole walk, sends included; only the wait releases it.
    std::unique_lock lock(mutex_);
    const bool category = stage != Headlines && stage != Recommended;
    // Stage s walks once the counter reaches kFirstTurn + s, that is, after every earlier stage
    // has walked. A category stage also needs its list, or a settled answer without one.
    const int turn = kFirstTurn + stage;
    changed_.wait(lock, [&] {
        if (stop_) return true;
        return counter_ >= turn && (!category || categories_[stage] || settled_[stage]);
    });
    if (stop_) return;

    const std::vector<NewsItem> none;
    const std::vector<NewsItem>& list = stage == Headlines     ? headlines_
                                           : stage == Recommended ? recommended_
                                           : categories_[stage]   ? *categories_[stage]
                                                                  : none;
    // Nothing to ask for: the stage's part of the run is done.
    if (list.empty()) post([this, stage] { advance(kShares[stage]); });
    // Each article carries an equal part of the stage's share: split over 4 articles, each ended
    // article adds a quarter, and the whole share is in once all four end.
    const double share = list.empty() ? 0 : kShares[stage] / static_cast<double>(list.size());
    const int run = run_;
    for (const auto& entry : list) {
        // If the walk stops here, the counter is not advanced; finish then also returns on stop_.
        if (stop_) return;
        const std::string typeId = stage == Recommended ? textOf(entry.classImg) : typeIdOf(stage);
        // Nobody reads the answer: the response cache stores it on its way. Only its end is
        // counted, for the progress and so that the run is complete once the articles are stored.
        auto request = ApiRequest::requestFor(ArticleSource::downloadUrl(textOf(entry.classId), typeId));
        // Each send gets a fresh number, and calls_ keeps the live calls by that number.
        const int call = ++callsMade_;
        calls_[call] = httpLoad(std::move(request), [this, alive = std::weak_ptr<OfflineDownload*>(self_), run, call,
                                                     share](const HttpResult& result) {
            // Only an answer with no error, status 200 and a body StoredAnswer::openBody can open
            // counts as stored; any other counts as failed.
            const bool stored = !result.error && result.response.status == 200 &&
                                StoredAnswer::openBody(result.response.body).has_value();
            if (alive.lock()) articleEnded(run, call, share, stored);
        });
        NetworkActivity::on();
        ++sent_[stage];
    }
    // Advancing the counter releases the next stage, and at kAllWalked the finishing thread.
    ++counter_;
    changed_.notify_all();
}

void OfflineDownload::finish() {
    std::unique_lock lock(mutex_);
    // The run ends only when every stage has walked and every sent article has ended, failures
    // included.
    changed_.wait(lock, [&] { return stop_ || (counter_ >= kAllWalked && calls_.empty()); });
    if (stop_) return;
    // Over for the user: a new run may start as soon as the frame is undimmed.
    running_ = false;
    // The totals are read under the lock and turned into text before posting.
    post([this, text = completeText(totals_)] {
        if (hooks_.completeOverlay) hooks_.completeOverlay(text);
        if (hooks_.undim) hooks_.undim();
        NetworkActivity::off();
    });
}

void OfflineDownload::articleEnded(int run, int call, double share, bool stored) {
    // Ends of calls from a stopped or earlier run are ignored; halt has already taken their calls
    // out of calls_.
    if (run != run_) return;
    {
        std::lock_guard lock(mutex_);
        calls_.erase(call);
        ++(stored ? totals_.stored : totals_.failed);
    }
    NetworkActivity::off();
    advance(share);
    // Wakes the finishing thread to check calls_ again.
    changed_.notify_all();
}

void OfflineDownload::advance(double share) {
    float shown;
    {
        std::lock_guard lock(mutex_);
        progress_ = static_cast<float>(static_cast<double>(progress_) + share);
        shown = progress_;
    }
    // The overlay hook is called outside the lock.
    if (hooks_.setOverlay) hooks_.setOverlay(shown, runningText(shown));
}

void OfflineDownload::categoryAnswered(Stage stage, const std::optional<RecordList>& items) {
    // A failure, an untagged answer and an empty list are treated alike: nothing is stored and
    // categoryListEmpty is called.
    std::vector<NewsItem> list = items ? recordsOf<NewsItem>(*items) : std::vector<NewsItem>{};
    {
        std::lock_guard lock(mutex_);
        // An empty answer leaves a list kept from an earlier run in place.
        if (!list.empty()) categories_[stage] = list;
        // settled_ ends the stage's wait even when no list came.
        settled_[stage] = true;
    }
    changed_.notify_all();
    if (list.empty()) {
        if (hooks_.categoryListEmpty) hooks_.categoryListEmpty();
    } else if (hooks_.categoryListArrived) {
        hooks_.categoryListArrived(stage, list);
    }
}

void OfflineDownload::stop() {
    halt();
    NetworkActivity::off();
    if (hooks_.undim) hooks_.undim();
    if (hooks_.hideOverlayLater) hooks_.hideOverlayLater();
}

void OfflineDownload::halt() {
    stop_ = true;
    ++run_;
    {
        // Taken so that no stage is between its check of the flag and its wait.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
    // The threads are joined before the calls are taken out, so no stage can add to calls_
    // afterwards.
    joinThreads();
    for (auto& request : categoryRequests_) request->cancel();
    categoryRequests_.clear();
    // The calls are swapped out under the lock and cancelled outside it. Each one turned network
    // activity on, so each turns it off once here.
    std::map<int, HttpCallPtr> calls;
    {
        std::lock_guard lock(mutex_);
        calls.swap(calls_);
    }
    for (auto& [number, call] : calls) {
        call->cancel();
        NetworkActivity::off();
    }
    running_ = false;
}

void OfflineDownload::joinThreads() {
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

}  // namespace ql
