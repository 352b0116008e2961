#pragma once
// The pages of one course's list on the service ("lessonlist.php": a course's lessons, or the
// courses inside a package). The page part follows the ids after an "&" from the first request
// on, so the first request ends in "&".

#include "api/PagedRequest.h"

namespace ql {

class LessonListPages : public PagedRequest {
public:
    LessonListPages(int classUserId, int classId)
        : PagedRequest(Host::Main, "lessonlist.php", [classUserId, classId](const std::string& pagePart) {
              return Endpoints::lessonListParams(classUserId, classId, pagePart);
          }) {}
};

}  // namespace ql
