#pragma once
// The video platform's two ids in a lesson's address, and the address of the lesson's MP4 file on
// the video host. The player, the lesson list and the downloads all read ids through here, so they
// always agree on which file a lesson is.
//
// Addresses carry the ids at fixed character positions, in one of a few layouts told apart by a
// marker ("videoID" at 41 or 43, "vid" at 41 or 48). Open lessons have one extra layout with a
// 32-character video id. An id that the address cuts short, or that holds anything but letters and
// digits, counts as absent: a cut id names another lesson, and other characters another path.

#include <optional>
#include <string>
#include <string_view>

namespace ql {

struct VideoIds {
    std::string uid;  // the video platform's user id
    std::string vid;  // the video id
    bool operator==(const VideoIds&) const = default;
};

enum class AddressRule {
    MyCourse,    // a bought lesson's "fileurl" (also downloads and local files)
    OpenCourse,  // an open lesson's video address
};

// The ids, or nothing when no layout matches or the ids are cut short or not plain.
std::optional<VideoIds> videoIdsOf(std::string_view address, AddressRule rule);

// "http://<video host>/file/<uid>/<vid>.mp4"; without ids the address that loads nothing,
// "http://<video host>/file//.mp4".
std::string lessonFileAddress(const std::optional<VideoIds>& ids);

}  // namespace ql
