/*
 * Sends one page of lessonlist.php per call, cancelling any request still running; the receiver
 * handles the answers.
 */
#include "courses/LessonListPages.h"

#include "platform/NetworkActivity.h"

namespace ql {

void LessonListPages::send(AnswerReceiver* receiver) {
    cancel();
    request_ = ApiRequest::create();
    request_->setDelegate(receiver);
    NetworkActivity::on();
    request_->getUrl(Endpoints::apiUrl(Host::Main, "lessonlist.php", params()));
}

void LessonListPages::cancel() {
    if (request_) request_->cancel();
}

}  // namespace ql
