#pragma once
// A bought lesson's ids on the video platform, read from its address as the player reads them:
// the lesson list and the downloads name a lesson's file by them.

#include "api/Records.h"
#include "courses/VideoIds.h"

#include <optional>

namespace ql {

inline std::optional<VideoIds> videoIdsOfLesson(const CourseLesson& lesson) {
    return videoIdsOf(textOf(lesson.fileurl), AddressRule::MyCourse);
}

}  // namespace ql
