#pragma once
// One row of the download list "QLVideoDownload", fields in column order. The status is stored
// as a text that only LessonStore reads and writes: "0" to download, "1" paused, "2" finished, and
// for a failed download a value of its own per failure, which rows written before failures were
// stored never hold. Sizes are megabytes written "%.2f".

#include "download/DownloadFailure.h"

#include <string>

namespace ql {

// Where a queued lesson's download stands.
enum class DownloadStatus {
    Queued,       // to download, no bytes arriving: not started yet, connecting, or waiting for WiFi
    Downloading,  // bytes arriving
    Paused,       // paused by the user
    Finished,
    Failed,       // stopped by a failure (DownloadRecord::failure says which)
};

struct DownloadRecord {
    std::string userId;         // the logged-in user ("True_userid") who queued the lesson
    std::string vid;            // video id on the video platform
    std::string uid;            // user id on the video platform
    std::string title;          // lesson title
    DownloadStatus status = DownloadStatus::Queued;
    std::string currentsize;    // megabytes on disk
    std::string filetotalsize;  // megabytes of the whole file
    std::string classid;        // course id, decimal text
    DownloadFailure failure = DownloadFailure::None;  // why it failed, with the status Failed

    bool operator==(const DownloadRecord&) const = default;
};

}  // namespace ql
