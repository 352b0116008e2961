#pragma once
// The downloaded copies of bought lessons, for the user logged in now: whether a lesson has one,
// where its file is, and queueing a lesson for download. A copy counts only when this user's own
// row says finished and the file is really there; rows another user of the device queued never
// make a lesson look downloaded.

#include "api/Records.h"
#include "courses/VideoIds.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ql {

class CourseDownloads {
public:
    enum class State {
        None,      // not queued by this user
        Queued,    // queued, downloading or paused
        Finished,  // finished and the file is there
        Missing,   // finished, but the file has gone
    };

    enum class AddResult {
        Added,
        AlreadyQueued,
        NoVideo,    // the address names no video the platform can hand out
        NoAccount,  // the account has no usable id on the video platform
        Failed,     // the database refused the row for another reason
    };

    // The lesson's ids on the video platform, read from its address as the player reads them.
    static std::optional<VideoIds> idsOf(const CourseLesson& lesson);

    static State stateOf(const CourseLesson& lesson);
    // The finished file, when the state is Finished.
    static std::optional<std::filesystem::path> finishedFileOf(const CourseLesson& lesson);

    // Queues the lesson (status "0", sizes 0, the course id as text), appends its row to the
    // shared queue and starts every row queued as downloading. Nothing is written unless the
    // lesson's ids and the account's id are plain.
    static AddResult add(const CourseLesson& lesson, int classId);
    // A finished lesson whose file has gone: its row and any partial file go, and it is queued
    // afresh.
    static AddResult downloadAgain(const CourseLesson& lesson, int classId);
};

}  // namespace ql
