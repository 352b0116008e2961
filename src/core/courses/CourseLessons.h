#pragma once
// Every lesson of one bought course, page after page of "lessonlist.php" until the service says
// no more follow: what a whole-course download and pre-downloading need, where the lesson list
// shows only the pages scrolled to. The answer comes once on the main queue; nothing comes after
// the object is gone.

#include "api/AnswerReceiver.h"
#include "courses/LessonListPages.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class CourseLessons : public AnswerReceiver {
public:
    struct Result {
        std::vector<CourseLesson> lessons;  // in the course's order
        bool failed = false;                // a page did not come: the lessons are not all there
    };

    CourseLessons(int classUserId, int classId, std::function<void(const Result&)> done);

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<RecordList>& items) override;
    void getDidFailWithError(const std::optional<HttpError>& error) override;

private:
    void finish(bool failed);

    LessonListPages pages_;
    std::function<void(const Result&)> done_;
    Result result_;
    bool readable_ = false;
};

}  // namespace ql
