/*
 * Shows the bought courses under the study plan header and keeps them in step with the service.
 * refresh sends the class.php request, asking for the stored answer first only when the list is
 * empty. Answers come back through getJson and getArray, or through getDidFailWithError. getArray
 * checks answerReadable_, as last set by getJson, and sends an unreadable answer to failed without
 * touching the rows. The first good answer attaches pull-to-refresh, and each pull runs refresh
 * after a delay. A tap on a row opens either the module chooser or the course's lesson list.
 */
#include "courses/MyCoursesScreen.h"

#include "api/Endpoints.h"
#include "courses/LessonListScreen.h"
#include "courses/MyCourseRow.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/PackageScreen.h"
#include "courses/StudyPlanHeader.h"
#include "courses/StudyPlanScreen.h"
#include "kit/ImageLoader.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/Pictures.h"
#include "kit/PullToRefresh.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

namespace qlgui {

MyCoursesScreen::MyCoursesScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("我的课程"), std::nullopt, std::nullopt, parent),
      planHeader_(new StudyPlanHeader(this)),
      list_(new ListView(this)),
      model_(new VectorListModel<ql::MyCourse>(this)) {
    setObjectName("MyCoursesScreen");
    // The header's height can change, so the list is moved below it again.
    connect(planHeader_, &StudyPlanHeader::heightChanged, this, [this] { layoutList(); });
    connect(planHeader_, &StudyPlanHeader::planTapped, this, [this] { openStudyPlan(); });
    connect(planHeader_, &StudyPlanHeader::lessonTapped, this, [this](const ql::CourseLesson& lesson) {
        if (auto* stack = navigationStack()) stack->push(new LessonPlayerScreen(lesson), true);
    });
    setPageName(QStringLiteral("我的课程"));
    list_->setModel(model_);
    list_->setItemDelegate(new MyCourseRow(list_));
    // Every row takes MyCourseRow's fixed height, so uniform item sizes hold.
    list_->setUniformItemSizes(true);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openCourseAt(index.row()); });
    pullDelay_.setSingleShot(true);
    pullDelay_.setInterval(kRefreshDelayMs);
    connect(&pullDelay_, &QTimer::timeout, this, [this] { refresh(); });
    // The waiting view is created last, so it sits above the header and the list until an answer
    // or a failure deletes it.
    waiting_ = new WaitingView(this);
}

void MyCoursesScreen::resizeEvent(QResizeEvent*) { layoutList(); }

void MyCoursesScreen::layoutList() {
    // The header gets the height it reports for this width and the list gets the rest; the
    // background is rescaled to the list's new size.
    const int top = planHeader_->heightForWidth(width());
    planHeader_->setGeometry(0, 0, width(), top);
    list_->setGeometry(0, top, width(), height() - top);
    list_->setBackground(Pictures::scaled("main_00.png", list_->size()));
}

void MyCoursesScreen::viewWillAppear() {
    NavBarScreen::viewWillAppear();
    refresh();
    // The day may have turned and lessons may have been studied or changed since the last look.
    auto& plan = ql::StudyPlan::shared();
    plan.noteStudied();
    planHeader_->refresh();
    // No new fetch starts while one is running, so two never overlap.
    if (!plan.isFetching()) plan.refreshLessons();
}

void MyCoursesScreen::openStudyPlan() {
    if (auto* stack = navigationStack()) stack->push(new StudyPlanScreen(), true);
}

// The first time the list the user had last shows at once (marked when it is not fresh); after
// that, and on a pull, the service is asked, and only its answer counts.
void MyCoursesScreen::refresh() {
    auto& prefs = ql::Preferences::standard();
    const std::string url = ql::Endpoints::apiUrl(
        ql::Host::Content, "class.php",
        ql::Endpoints::classParams(prefs.stringForKey("True_userid"), ql::LoginState::storedPassword()));
    // rowCount 0 is the test for the first time, so after an answer that emptied the list, the
    // next refresh shows the stored answer again.
    if (model_->rowCount() == 0) request_.sendStoredFirst(this, url, this);
    else request_.sendFresh(this, url);
}

void MyCoursesScreen::getJson(const std::optional<nlohmann::json>& answer) {
    // Deleting through the QPointer does nothing when the view is already gone, since the pointer
    // is then null.
    delete waiting_;
    list_->dismissReload();
    // A null answer, an array or {} each counts as unreadable, and getArray then goes to failed.
    answerReadable_ = answer && answer->is_object() && !answer->empty();
}

void MyCoursesScreen::getArray(const std::optional<ql::RecordList>& items) {
    // An error page decodes to no courses; it must not empty the list the user has.
    if (!answerReadable_) return failed();
    list_->dismissReload();
    delete waiting_;
    // A pull in progress is ended before the rows change.
    if (pull_) pull_->finishRefreshing();
    // The answer is the whole list: an empty one empties it.
    model_->replace(items ? ql::recordsOf<ql::MyCourse>(*items) : std::vector<ql::MyCourse>{});
    // The pull control is made only after the first good answer, and later answers reuse it.
    if (!pull_) attachPullToRefresh();
    fetchPictures();
}

void MyCoursesScreen::getDidFailWithError(const std::optional<ql::HttpError>&) { failed(); }

void MyCoursesScreen::failed() {
    list_->dismissReload();
    delete waiting_;
    // The header goes back to rest with the time of the last update it had.
    if (pull_ && pull_->state() == PullToRefresh::State::Refreshing) {
        pull_->failRefreshing(window());
    } else {
        OverlayNotice::show(window(), QString::fromUtf8(PullToRefresh::kFailedText), PullToRefresh::kFailedNoticeSeconds, true);
    }
    // A reload is offered only when there are no rows; it brings back a waiting view and asks
    // again.
    if (model_->rowCount() == 0) {
        list_->offerReload([this] {
            waiting_ = new WaitingView(this);
            refresh();
        });
    }
}

void MyCoursesScreen::attachPullToRefresh() {
    pull_ = new PullToRefresh(list_);
    // Each pull restarts the single-shot timer, so refresh runs kRefreshDelayMs (3000 ms) after
    // the last pull.
    connect(pull_, &PullToRefresh::refreshRequested, this, [this] { pullDelay_.start(); });
}

void MyCoursesScreen::fetchPictures() {
    QStringList urls;
    for (const auto& course : model_->items()) urls << QString::fromStdString(ql::textOf(course.classImageUrl));
    // Once the callback runs, the viewport repaints so rows painted without their pictures can
    // draw them.
    ImageLoader::prefetch(this, urls, [this] { list_->viewport()->update(); });
}

void MyCoursesScreen::openCourseAt(int row) {
    // Rows outside the model are ignored.
    if (row < 0 || row >= model_->rowCount()) return;
    const ql::MyCourse& course = model_->at(row);
    auto* stack = navigationStack();
    if (!stack) return;
    const int classId = static_cast<int>(ql::integerOf(course.classId));
    const int userId = static_cast<int>(ql::integerOf(course.classUserId));
    // A non-zero classPresent opens the module chooser (PackageScreen); otherwise the lesson list
    // opens, titled with the course's title.
    if (ql::integerOf(course.classPresent) != 0)
        stack->push(new PackageScreen(QStringLiteral("选择模块"), classId, userId), true);
    else
        stack->push(new LessonListScreen(QString::fromStdString(ql::textOf(course.classTitle)), classId, userId, false), true);
}

}  // namespace qlgui
