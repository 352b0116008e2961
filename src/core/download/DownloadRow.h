#pragma once
// The controller of one queued lesson: its download engine, its stored record, and the rules that
// run while it downloads (WiFi only, free space, progress written to the database at 0/30/60/90 %).
// Its status is the one the lesson has: every change is written to the database at once, and
// LessonDownloads (which owns the rows) hears of it. What the row shows is plain state that a
// widget draws; alerts and "play this file" are events the GUI presents.
//
// A download that fails for the network or the server is tried again by itself after a delay that
// doubles at each failure in a row (2 s, 4 s, ... up to 5 minutes), and at once when the network
// type changes; other failures wait for the user's retry. Sizes are stored only once they are
// known: a start or a pause before the first report keeps what the record holds.

#include "database/DownloadRecord.h"
#include "download/LessonDownload.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ql {

// What a row shows.
struct DownloadRowLook {
    std::string statusText;              // "等待中", "下载中", "已暂停", "下载失败", "已完成"
    std::string progressText = "0%";     // "%d％"
    std::string lengthText = "0/0MB";    // "%.2f/%.2fMB"
    std::string reasonText;              // why it fails or waits, shown instead of the sizes; or empty
    float progress = 0;                  // the bar, 0 to 1
    bool playShown = false, playEnabled = false;
    bool startShown = false, startEnabled = false;  // start, or retry after a failure
    bool pauseShown = false, pauseEnabled = false;
};

struct DownloadAlert {
    std::string title;
    std::string message;
    std::string button;
    int tag = 0;
};

class DownloadRow : public LessonDownload::Observer {
public:
    // How long a download that failed for the network or the server waits before it is tried
    // again: `first` after the first failure, doubled at each further one, never over `longest`.
    struct RetryDelays {
        std::chrono::milliseconds first{2000};
        std::chrono::milliseconds longest{5 * 60 * 1000};
    };
    static void setRetryDelays(RetryDelays delays);
    // The wait before the next try after `failuresInARow` failures (1 or more).
    static std::chrono::milliseconds retryDelay(int failuresInARow);

    // Becomes the engine's delegate; the row starts in the record's status (one stored to download
    // is queued) and does not start by itself.
    DownloadRow(std::unique_ptr<LessonDownload> engine, DownloadRecord record);

    const DownloadRecord& record() const { return record_; }
    DownloadStatus state() const { return record_.status; }
    // Why the row failed, while its state is Failed.
    DownloadFailure failure() const { return record_.failure; }
    // Queued, waiting for WiFi to download (the WiFi-only setting stopped it on another network).
    bool waitingForWifi() const { return waitingForWifi_; }
    // Queued by the app rather than the user (set by the owner of the rows): such a row downloads
    // on WiFi only whatever the WiFi setting says, and waits for it without an alert, as nobody
    // asked for it just now.
    bool isAutomatic() const { return automatic_; }
    void setAutomatic(bool automatic);
    float currentSize() const { return currentSize_; }
    const DownloadRowLook& look() const { return look_; }
    LessonDownload& download() { return *download_; }

    // Runs the engine of a row that is to download and is not running: one queued (unless it waits
    // for WiFi), or one that failed for a reason that passes by itself.
    void start();
    // Stops the engine and any retry, leaving the status as it is: a row paused for a logout goes
    // on at the next login.
    void pause();
    // The network type changed: a row that failed for the network or the server is tried again at
    // once, and one waiting for WiFi starts when it is WiFi.
    void networkChanged(const std::string& type);
    // Shows the progress stored in the record.
    void showStoredProgress();

    // Starts the row afresh: a paused, waiting or failed one (the retry button).
    void startButtonPressed();
    void pauseButtonPressed();
    // Asks to play the finished file, when it is there.
    void playButtonPressed();

    // The finished file of this lesson, F/V.mp4; empty when the video id is not plain.
    std::filesystem::path finishedFile() const;

    // Events for whoever shows the row.
    std::function<void()> onChanged;
    // The status changed (set by the owner of the rows).
    std::function<void()> onStatusChanged;
    // The share downloaded passed another step of the shown percent (set by the owner of the rows).
    std::function<void()> onProgress;
    std::function<void(const DownloadAlert&)> onAlert;
    std::function<void(const std::filesystem::path&)> onPlay;

    // A screen showing the row sets onChanged and onPlay through here and clears them when it goes:
    // a screen leaving after a newer one took the row over leaves the newer one's events alone.
    void showIn(const void* viewer, std::function<void()> changed,
                std::function<void(const std::filesystem::path&)> play);
    void stopShowingIn(const void* viewer);

    // Where a row's alert goes when the row has no onAlert: set once by the app, so that a row
    // pausing while no screen shows it still tells the user why.
    static void setAppAlert(std::function<void(const DownloadAlert&)> alert);
    // Free space in bytes of the file system that holds the downloads (replaceable where no
    // small file system can be made).
    std::function<std::optional<std::uint64_t>()> freeSpace;

    // Engine callbacks.
    void progressChanged(float fraction) override;
    void downloadFinished(LessonDownload& engine) override;
    void downloadFailed(LessonDownload& engine) override;

private:
    void checkConditions();
    void showStored(bool enablePlayAtEnd);
    void setStatus(DownloadStatus status, DownloadFailure failure = DownloadFailure::None);
    // Sets the status and stores it with the sizes known so far.
    void write(DownloadStatus status, DownloadFailure failure = DownloadFailure::None);
    // Runs the engine, as a retry when the row failed: the status stays until bytes arrive.
    void run();
    void retryLater();
    // Drops a retry that is waiting.
    void cancelRetry() { ++retryRound_; }
    void changed();
    void alert(const DownloadAlert& alert);
    const std::string& networkType();
    // Whether the row may download on the network it is on now.
    bool mayUseNetwork();
    bool wifiOnly() const;

    std::unique_ptr<LessonDownload> download_;
    DownloadRecord record_;
    float currentSize_ = 0;
    int lastWrittenCheckpoint_ = -1;
    bool waitingForWifi_ = false;
    bool automatic_ = false;
    int failuresInARow_ = 0;
    std::optional<float> firstReport_;  // of the engine's current run
    unsigned retryRound_ = 0;  // a retry posted in an earlier round is dropped
    std::string network_;
    std::chrono::steady_clock::time_point networkAt_;
    DownloadRowLook look_;
    const void* viewer_ = nullptr;
};

}  // namespace ql
