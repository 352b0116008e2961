#pragma once
// The pages of one course's list on the service ("lessonlist.php": a course's lessons, or the
// courses inside a package). The page part of the request starts empty, so the first request
// ends in "&"; an answer that says more follow appends "&page=N" to it.

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "api/Endpoints.h"

#include <memory>
#include <string>

namespace ql {

class LessonListPages {
public:
    LessonListPages(int classUserId, int classId) : classUserId_(classUserId), classId_(classId) {}
    ~LessonListPages() { cancel(); }
    LessonListPages(const LessonListPages&) = delete;
    LessonListPages& operator=(const LessonListPages&) = delete;

    // The parameter string of the next request, and the page it asks for.
    std::string params() const { return Endpoints::lessonListParams(classUserId_, classId_, pager_.params()); }
    int page() const { return pager_.page(); }
    bool isLoading() const { return request_ && request_->isLoading(); }

    // Asks for the next page (again, after a failure); `receiver` gets the answer.
    void send(AnswerReceiver* receiver);
    void cancel();
    // The whole answer came: the page part moves on, or back to the first page.
    void advance(const std::optional<nlohmann::json>& answer) { pager_.advance(answer.value_or(nlohmann::json())); }

private:
    int classUserId_, classId_;
    Pager pager_;
    std::shared_ptr<ApiRequest> request_;
};

}  // namespace ql
