#pragma once
// Downloads the MP4 file of one lesson into the user's folder F, resumably:
//   F/temp/<vid>.mp4   the partial file, appended to across pauses, failures and restarts, and
//                      locked (flock) while this engine runs, so that a second download of the
//                      same lesson, from this process or another, fails instead of writing it too.
//                      It goes when the host no longer has the lesson (404), and so does an
//                      empty one when a start fails
//   F/temp/<vid>.mp4.validator
//                      what names the version of the file that the partial file holds: the
//                      server's strong ETag, else its Last-Modified, exactly as an If-Range
//                      carries it, on one line. A resume asks for the rest only of that version,
//                      so a lesson changed on the server in between is fetched again from its
//                      start instead of being finished from two versions. Written atomically,
//                      and removed with the partial file
//   F/<vid>.mp4        the finished file, which appears (by a rename) only once the partial
//                      file holds exactly the whole file, and that file is an MP4 video
// Callbacks reach the observer on the main queue; after pauseLoad() none follows.

#include "download/DownloadFailure.h"
#include "platform/HttpTransport.h"
#include "platform/WeakRef.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ql {

class LessonDownload {
public:
    // Told of progress and of the end; held weakly, so an observer that is gone is not told.
    class Observer : public Trackable {
    public:
        virtual ~Observer() = default;
        // The fraction of the whole file present, 0 to 1 (earlier starts included).
        virtual void progressChanged(float fraction) = 0;
        virtual void downloadFinished(LessonDownload& download) = 0;
        virtual void downloadFailed(LessonDownload& download) = 0;
    };

    // Ids must be plain (letters and digits): they become file names inside F. With others the
    // engine builds no path and no address: starting fails, deleting removes nothing.
    LessonDownload(std::string uid, std::string vid, std::filesystem::path folder);
    ~LessonDownload();
    LessonDownload(const LessonDownload&) = delete;
    LessonDownload& operator=(const LessonDownload&) = delete;

    void setObserver(Observer* observer) { observer_ = observer; }

    void startLoad();
    void pauseLoad();
    // Pauses, then removes the finished file if there is one, else the partial file. False when
    // nothing could be removed (also when there was no file).
    bool deleteLoad();

    enum class FileRemoval {
        NothingThere,  // neither file held a byte of the lesson (an empty partial file goes too)
        Removed,       // what was there is gone
        Failed,        // a file is still there
    };
    // Pauses, then removes both files of the lesson, the finished one and the partial one.
    FileRemoval removeFiles();

    double fileTotalSize() const { return totalLength_; }  // megabytes; 0 until known
    const std::string& vid() const { return vid_; }
    const std::string& uid() const { return uid_; }
    std::filesystem::path partialFolder() const { return folder_ / "temp"; }
    // F/V.mp4 and F/temp/V.mp4; empty when the video id is not plain.
    std::filesystem::path finishedPath() const { return lessonFileIn(folder_); }
    std::filesystem::path partialPath() const { return lessonFileIn(partialFolder()); }
    // F/temp/V.mp4.validator; empty when the video id is not plain.
    std::filesystem::path validatorPath() const;
    const std::filesystem::path& downloadPath() const { return downloadPath_; }
    const std::string& url() const { return url_; }
    bool isRunning() const { return running_; }
    // The last failure: what it was, and its error for the log.
    DownloadFailure lastFailure() const { return lastFailure_; }
    const std::string& lastError() const { return lastError_; }

    // The lesson file address on the video host; "" when an id is missing.
    static std::string downloadAddress(const std::string& uid, const std::string& vid);
    // Letters and digits only, 1 to 64 of them.
    static bool isPlainId(const std::string& id);

private:
    class Transfer;
    void begin(uint64_t offset, int restartsLeft);
    void onHead(unsigned generation, float totalMB);
    void onProgress(unsigned generation, float fraction);
    void onEnd(unsigned generation, DownloadFailure failure, std::string error, bool complete, bool restartFromZero,
               int restartsLeft);
    // Pauses and tells the observer. A lesson the host does not have leaves no partial file.
    void fail(DownloadFailure failure, std::string error);
    // Fails from the main queue, as a transfer would: the caller of startLoad() is not called back
    // from inside it.
    void failSoon(DownloadFailure failure, std::string error);
    std::filesystem::path lessonFileIn(const std::filesystem::path& folder) const;
    // Opens and locks the partial file; its size, or nothing (with the reason) when it is locked
    // by another download or cannot be opened.
    std::optional<uint64_t> lockPartial(std::string* error);
    // The validator kept with the partial file; empty when there is none that an If-Range may carry.
    std::string keptValidator() const;
    void unlockPartial();

    std::string uid_;
    std::string vid_;
    std::filesystem::path folder_;
    std::filesystem::path downloadPath_;
    std::string url_;
    float totalLength_ = 0;
    bool running_ = false;
    bool done_ = false;
    std::string lastError_;
    DownloadFailure lastFailure_ = DownloadFailure::None;
    WeakRef<Observer> observer_;
    HttpCallPtr call_;
    int lockFd_ = -1;  // holds the lock on the partial file while running
    // Results posted by the transfer carry the generation they belong to; a pause moves it on,
    // so results of a cancelled transfer are dropped.
    unsigned generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ql
