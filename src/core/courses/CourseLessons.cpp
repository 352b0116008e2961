#include "courses/CourseLessons.h"

#include "platform/MainQueue.h"
#include "platform/WeakRef.h"

namespace ql {

CourseLessons::CourseLessons(int classUserId, int classId, std::function<void(const Result&)> done)
    : pages_(classUserId, classId), done_(std::move(done)) {
    pages_.send(this);
}

void CourseLessons::getJson(const std::optional<nlohmann::json>& answer) {
    readable_ = answer && answer->is_object() && !answer->empty();
    if (readable_) pages_.advance(answer);
}

void CourseLessons::getArray(const std::optional<RecordList>& items) {
    if (!readable_) return finish(true);
    if (items)
        for (const auto& lesson : recordsOf<CourseLesson>(*items)) result_.lessons.push_back(lesson);
    if (!pages_.pager().hasMore()) return finish(false);
    // From the queue: the request answering now goes when the next is sent.
    MainQueue::main().post([self = WeakRef<CourseLessons>(this)] {
        if (auto* lessons = self.get()) lessons->pages_.send(lessons);
    });
}

void CourseLessons::getDidFailWithError(const std::optional<HttpError>&) { finish(true); }

void CourseLessons::finish(bool failed) {
    result_.failed = failed;
    // From the queue, so that the owner may let this go in its answer.
    MainQueue::main().post([self = WeakRef<CourseLessons>(this)] {
        auto* lessons = self.get();
        if (!lessons) return;
        // A copy: the owner may let this go in its answer.
        const Result result = lessons->result_;
        if (auto done = std::move(lessons->done_)) done(result);
    });
}

}  // namespace ql
