#pragma once
// The controller of one queued lesson: its download engine, its stored record, and the rules that
// run while it downloads (WiFi only, free space, progress written to the database at 0/30/60/90 %).
// Its status is the one the lesson has: every change is written to the database at once, and
// LessonDownloads (which owns the rows) hears of it. What the row shows is plain state that a
// widget draws; alerts and "play this file" are events the GUI presents.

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
    std::string statusText;              // "下载中", "已暂停", "已完成"
    std::string progressText = "0%";     // "%d％"
    std::string lengthText = "0/0MB";    // "%.2f/%.2fMB"
    float progress = 0;                  // the bar, 0 to 1
    bool playShown = false, playEnabled = false;
    bool startShown = false, startEnabled = false;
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
    // Becomes the engine's delegate; the row starts in the record's status and does not start
    // by itself.
    DownloadRow(std::unique_ptr<LessonDownload> engine, DownloadRecord record);

    const DownloadRecord& record() const { return record_; }
    DownloadStatus state() const { return record_.status; }
    float currentSize() const { return currentSize_; }
    const DownloadRowLook& look() const { return look_; }
    LessonDownload& download() { return *download_; }

    // Runs the engine of a row that is downloading (one waiting, or stopped by a failure).
    void start();
    // Stops the engine and shows the row paused, leaving the stored status as it is: a row paused
    // for a logout goes on at the next login.
    void pause();
    // Shows the progress stored in the record.
    void showStoredProgress();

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
    void setStatus(DownloadStatus status);
    void write(DownloadStatus status, double currentMB, double totalMB);
    void changed();
    void alert(const DownloadAlert& alert);
    const std::string& networkType();

    std::unique_ptr<LessonDownload> download_;
    DownloadRecord record_;
    float currentSize_ = 0;
    int lastWrittenCheckpoint_ = -1;
    std::string network_;
    std::chrono::steady_clock::time_point networkAt_;
    DownloadRowLook look_;
    const void* viewer_ = nullptr;
};

}  // namespace ql
