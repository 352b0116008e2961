#pragma once
// One row of the download list "QLVideoDownload", fields in column order. The status is stored
// as the texts "0", "1", "2"; only LessonStore reads and writes them. Sizes are megabytes
// written "%.2f".

#include <string>

namespace ql {

// Where a queued lesson's download stands.
enum class DownloadStatus { Downloading, Paused, Finished };

struct DownloadRecord {
    std::string userId;         // the logged-in user ("True_userid") who queued the lesson
    std::string vid;            // video id on the video platform
    std::string uid;            // user id on the video platform
    std::string title;          // lesson title
    DownloadStatus status = DownloadStatus::Downloading;
    std::string currentsize;    // megabytes on disk
    std::string filetotalsize;  // megabytes of the whole file
    std::string classid;        // course id, decimal text

    bool operator==(const DownloadRecord&) const = default;
};

}  // namespace ql
