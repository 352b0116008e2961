#pragma once
// The offline news download: one run asks for the articles of the headlines, of the four fixed
// category columns and of the recommended news, so that the response cache holds them for reading
// without a network. Nothing reads the article answers; storing them is the point.
//
// A run has seven stages, each on a worker thread of its own, started together and ordered by one
// counter under one lock and condition: stage n walks its list once the counter has reached
// −8 + n (the finishing stage waits for −1). The category stages also wait for their list, which
// the run asks for at its start; a list kept from an earlier run counts as there. A category
// request that fails or comes back empty settles its stage for this run, so a run never hangs.
//
// Everything the user sees (dimming, the status-bar overlay, the activity indicator) is handed to
// the hooks on the main queue. start() and stop() are called on the main queue too.
//
// The stages do not wait for the article answers. The progress counts the answers (and the
// failures) as they come, each worth its stage's share divided among the stage's entries; a stage
// with nothing to ask for is done at once. The run is reported complete when the last answer is
// in: "离线完成" then means the articles are stored.
//
// Stopping ends the run there and then: no stage sends anything more, the requests still out are
// cancelled, the threads are joined, and nothing of the run is shown afterwards.

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "api/Records.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ql {

class OfflineDownload {
public:
    enum Stage { Headlines = 0, Mianshi, Shenglun, Xingce, Guokao, Recommended, kWalkingStages };

    struct Hooks {
        std::function<void()> dim, undim;
        // The overlay: shown, given a progress (0 to 1) and a message, told that the run is
        // complete with the totals to show (see completeText; it hides itself a second later), or
        // told to hide a second later.
        std::function<void()> showOverlay;
        std::function<void(float progress, const std::string& message)> setOverlay;
        std::function<void(const std::string& message)> completeOverlay;
        std::function<void()> hideOverlayLater;
        // A category list came back empty or failed (the news home shows its empty-list label).
        std::function<void()> categoryListEmpty;
        // A category list arrived (the news home keeps it too).
        std::function<void(Stage, const std::vector<NewsItem>&)> categoryListArrived;
    };

    explicit OfflineDownload(Hooks hooks);
    // Stops a run still going and waits for its threads.
    ~OfflineDownload();
    OfflineDownload(const OfflineDownload&) = delete;
    OfflineDownload& operator=(const OfflineDownload&) = delete;

    // The lists the first and the last stage walk, as the news home shows them now.
    void setHeadlines(std::vector<NewsItem> items);
    void setRecommended(std::vector<NewsItem> items);

    // Starts a run; false (and nothing happens) while one is going.
    bool start();
    // The close button: ends the run at once (see above), undims and lets the overlay go.
    void stop();
    bool running() const { return running_.load(); }

    float progress() const;
    // The list a category stage walks (none until its first non-empty answer).
    std::optional<std::vector<NewsItem>> categoryList(Stage stage) const;
    // Article requests sent by each walking stage in the current or last run.
    std::array<int, kWalkingStages> requestsSent() const;

    // The articles of the current or last run whose answers are stored for reading offline, and
    // those that failed (no answer, or one that does not open).
    struct Totals {
        int stored = 0;
        int failed = 0;
        bool operator==(const Totals&) const = default;
    };
    Totals totals() const;
    // "离线完成：已保存 86 篇，3 篇失败" (without the failures when there were none).
    static std::string completeText(const Totals& totals);

    // Shares of the progress, by stage; they add up to 0.99.
    static constexpr std::array<double, kWalkingStages> kShares = {0.15, 0.1, 0.2, 0.2, 0.15, 0.19};
    // The column type id of a category stage's requests (and of the headlines, "2000").
    static const char* typeIdOf(Stage stage);

private:
    class CategoryReceiver;

    void walk(Stage stage);
    void finish();
    void categoryAnswered(Stage stage, const std::optional<RecordList>& items);
    // An article answer (or failure) of the run `run` came in, worth `share` of the progress.
    void articleEnded(int run, int call, double share, bool stored);
    // Adds to the progress and shows it (on the main queue).
    void advance(double share);
    // Ends the run's work: nothing more is sent, the calls out are cancelled, the threads joined.
    void halt();
    void joinThreads();
    // Runs `task` on the main queue unless this object or the run has gone by then.
    void post(std::function<void()> task);
    static std::string runningText(float progress);

    Hooks hooks_;
    // Set by stop() without waiting for the lock, so that a stage stops in the middle of its walk.
    std::atomic<bool> stop_{false};
    // Counts the runs: what a stopped run left on its way is recognised and dropped.
    std::atomic<int> run_{0};
    // Everything below the lock is shared with the stage threads.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int counter_ = 0;
    float progress_ = 0;
    std::vector<NewsItem> headlines_, recommended_;
    std::array<std::optional<std::vector<NewsItem>>, kWalkingStages> categories_;
    std::array<bool, kWalkingStages> settled_{};
    std::array<int, kWalkingStages> sent_{};
    Totals totals_;
    std::map<int, HttpCallPtr> calls_;  // article requests sent and not yet ended, by number
    int callsMade_ = 0;

    std::atomic<bool> running_{false};
    std::vector<std::thread> threads_;
    std::vector<std::unique_ptr<CategoryReceiver>> receivers_;
    std::vector<std::shared_ptr<OfflineApiRequest>> categoryRequests_;
    // Lets tasks posted to the main queue see whether this object is still alive.
    std::shared_ptr<OfflineDownload*> self_;
};

}  // namespace ql
