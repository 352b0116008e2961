/*
 * Runs the logged-in user's study plan: settings and lesson lists come from PlanStore under that
 * user's id, layPlan turns them into days, and listeners are told of each change. Saving checks
 * the input, stores it, marks lessons already finished as studied before the plan and starts a
 * Fetch, which asks the service for each course's lesson list page by page, stores each list and
 * reports back through fetched. Each played-lesson notification marks newly finished lessons as
 * studied today, which is how layPlan learns what was done today and what was done before.
 */
#include "study/StudyPlan.h"

#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "courses/LessonPlayback.h"
#include "database/LessonPlayRecords.h"
#include "platform/MainQueue.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace ql {

namespace {

std::string user() { return Preferences::standard().stringForKey("True_userid"); }

// Joins the stored lesson lists course by course, in the order of `courses`.
std::vector<CourseLesson> lessonsOfCourses(const std::string& userid, const std::vector<StudyPlan::CourseRef>& courses) {
    std::vector<CourseLesson> all;
    for (const auto& course : courses) {
        auto lessons = PlanStore::lessonsOf(userid, course.classId);
        all.insert(all.end(), lessons.begin(), lessons.end());
    }
    return all;
}

// A lesson counts as studied only when its play record says it was played to the end.
bool studiedToTheEnd(std::int32_t lessonId) {
    const auto record = LessonPlayRecords::shared().recordOfLesson(lessonId);
    return record && record->isPlayFinished;
}

}  // namespace

// The lesson lists of some courses, asked for one course after another and page by page.
class StudyPlan::Fetch : public AnswerReceiver {
public:
    Fetch(StudyPlan& owner, std::string userid, std::vector<CourseRef> courses)
        : owner_(owner), userid_(std::move(userid)), courses_(std::move(courses)) {}
    ~Fetch() override {
        if (request_) request_->cancel();
    }

    void start() { nextCourse(); }

    void getJson(const std::optional<nlohmann::json>& answer) override {
        // Drops an answer that comes when no page is awaited, so each page is handled once.
        if (!awaiting_) return;
        awaiting_ = false;
        // find runs only on an object; otherwise the default iterator is never read, because the
        // test below stops at the first two conditions.
        const auto list = answer && answer->is_object() ? answer->find("lessonlist") : nlohmann::json::const_iterator();
        // Anything but an object with a lesson list and returncode 1 fails this course; the fetch
        // goes on with the next one.
        if (!answer || !answer->is_object() || list == answer->end() || integerOf(answer->value("returncode", nlohmann::json(0))) != 1)
            return courseDone(std::nullopt);
        if (list->is_array())
            for (const auto& entry : *list)
                if (entry.is_object()) entries_.push_back(entry);
        // Pages add to entries_; the pager decides from the answer whether another page follows.
        if (pager_.advance(*answer)) return sendPage();
        courseDone(std::move(entries_));
    }
    void getDidFailWithError(const std::optional<HttpError>&) override {
        if (!awaiting_) return;
        awaiting_ = false;
        courseDone(std::nullopt);
    }

private:
    void nextCourse() {
        if (next_ >= courses_.size()) return owner_.fetched(0, std::nullopt);  // the end; may delete this
        entries_.clear();
        // Each course starts again at the pager's first page.
        pager_.reset({});
        sendPage();
    }
    void sendPage() {
        const CourseRef& course = courses_[next_];
        request_ = ApiRequest::create();
        request_->setDelegate(this);
        awaiting_ = true;
        NetworkActivity::on();
        request_->getUrl(Endpoints::apiUrl(Host::Main, "lessonlist.php",
                                           Endpoints::lessonListParams(course.classUserId, course.classId, pager_.params())));
    }
    void courseDone(std::optional<std::vector<nlohmann::json>> entries) {
        // next_ moves on before the owner is told, so nextCourse then asks for the following
        // course.
        const std::int32_t classId = courses_[next_++].classId;
        // A failed course keeps the lessons stored before; failed_ sets lastFetchFailed_ once the
        // fetch ends.
        if (!entries) failed_ = true;
        else PlanStore::replaceLessons(userid_, classId, *entries);
        owner_.fetched(classId, std::move(entries));
        nextCourse();
    }

public:
    StudyPlan& owner_;
    std::string userid_;
    std::vector<CourseRef> courses_;
    std::size_t next_ = 0;
    Pager pager_;
    std::vector<nlohmann::json> entries_;
    std::shared_ptr<ApiRequest> request_;
    bool awaiting_ = false;
    bool failed_ = false;
};

StudyPlan& StudyPlan::shared() {
    static StudyPlan plan;
    return plan;
}

StudyPlan::StudyPlan() {
    // Each played-lesson notification marks newly finished lessons as studied today.
    played_ = NotificationCenter::defaultCenter().addObserver(LessonPlayback::kPlayedNotification,
                                                              [this](const Notification&) { noteStudied(); });
}

std::optional<StudyPlan::Settings> StudyPlan::settings() const { return PlanStore::load(user()); }

std::string StudyPlan::save(const Settings& settings, PlanDays::Day today) {
    // The checks run in this order, so only the first problem found is reported.
    if (user().empty()) return "请先登录";
    if (settings.exam.empty()) return "请选择或填写考试名称";
    if (settings.courses.empty()) return "请至少选择一门已购课程";
    if (settings.minutesPerDay < kMinMinutes || settings.minutesPerDay > kMaxMinutes)
        return "每天学习时间应在30到240分钟之间";
    // One empty course gets past the NoCourses check, so only the exam date is judged here; the
    // NoLessons that follows is ignored.
    PlanInput check;
    check.courses.push_back({});
    check.today = today;
    check.exam = settings.examDate;
    const PlanLayout dates = layPlan(check);
    if (dates.problem == PlanLayout::Problem::ExamPast || dates.problem == PlanLayout::Problem::ExamTooSoon)
        return dates.statusText();
    if (!PlanStore::save(user(), settings)) return "计划没能保存，请稍后重试";
    // Lessons finished before the plan are stored with kBeforePlan, which sorts before any day, so
    // layPlan leaves them out; courses not yet listed are handled as their lists arrive in
    // fetched.
    noteStudiedBefore(lessonsOfCourses(user(), settings.courses));
    changed();
    // With no courses given, refreshLessons fetches the courses of the plan just saved.
    refreshLessons();
    return {};
}

bool StudyPlan::remove() {
    const bool removed = PlanStore::remove(user());
    // Listeners are told even when nothing was removed.
    changed();
    return removed;
}

PlanInput StudyPlan::inputFor(const Settings& settings, PlanDays::Day today) const {
    const std::string userid = user();
    PlanInput input;
    input.today = today;
    input.exam = settings.examDate;
    input.minutesPerDay = settings.minutesPerDay;
    const std::string todayText = PlanDays::text(today);
    for (const auto& [lessonId, day] : PlanStore::studiedDays(userid)) {
        // kBeforePlan ("") sorts below any day text, so it lands in doneBeforeToday; a day after
        // today goes in neither set.
        if (day == todayText) input.doneToday.insert(lessonId);
        else if (day < todayText) input.doneBeforeToday.insert(lessonId);  // the texts sort as the days do
    }
    for (const auto& ref : settings.courses) {
        PlanCourse course{ref.classId, ref.title, {}};
        for (const auto& lesson : PlanStore::lessonsOf(userid, ref.classId))
            course.lessons.push_back({ref.classId, lesson.lessionsid, textOf(lesson.lessionstitle), lesson.timelength});
        input.courses.push_back(std::move(course));
    }
    return input;
}

PlanLayout StudyPlan::layout(PlanDays::Day today) const {
    const auto stored = settings();
    // A user without a saved plan gets a layout whose problem is NoCourses.
    if (!stored) return PlanLayout{PlanLayout::Problem::NoCourses};
    return layPlan(inputFor(*stored, today));
}

PlanLayout StudyPlan::preview(const Settings& settings, PlanDays::Day today) const {
    return layPlan(inputFor(settings, today));
}

std::vector<CourseLesson> StudyPlan::lessonsOn(PlanDays::Day day, PlanDays::Day today) const {
    const auto stored = settings();
    if (!stored) return {};
    // The layout is laid again from the store on every call.
    const PlanLayout laid = layPlan(inputFor(*stored, today));
    const PlanDay* planned = laid.dayOf(day);
    if (!planned) return {};
    const auto all = lessonsOfCourses(user(), stored->courses);
    std::vector<CourseLesson> out;
    for (const auto& entry : planned->lessons) {
        // Planned entries are matched to stored lessons by id; an entry with no stored lesson is
        // skipped.
        auto it = std::find_if(all.begin(), all.end(), [&](const CourseLesson& l) { return l.lessionsid == entry.lesson.lessonId; });
        if (it != all.end()) out.push_back(*it);
    }
    return out;
}

std::optional<CourseLesson> StudyPlan::lesson(std::int32_t lessonId) const {
    const auto stored = settings();
    if (!stored) return std::nullopt;
    // Searches only the plan's courses, in their order; the first lesson with the id wins.
    for (const auto& lesson : lessonsOfCourses(user(), stored->courses))
        if (lesson.lessionsid == lessonId) return lesson;
    return std::nullopt;
}

std::optional<CourseLesson> StudyPlan::listedLesson(std::int32_t classId, std::int32_t lessonId) const {
    // Searches one course's stored list, whether or not that course is in the plan.
    for (const auto& lesson : PlanStore::lessonsOf(user(), classId))
        if (lesson.lessionsid == lessonId) return lesson;
    return std::nullopt;
}

bool StudyPlan::knowsLessonsOf(std::int32_t classId) const { return PlanStore::hasLessons(user(), classId); }

void StudyPlan::refreshLessons(std::vector<CourseRef> courses) {
    // An empty list means the courses of the stored plan.
    if (courses.empty()) {
        const auto stored = settings();
        if (!stored) return;
        courses = stored->courses;
    }
    if (user().empty() || courses.empty()) return;
    // Replacing fetch_ destroys any fetch still running, and its destructor cancels its request.
    fetch_ = std::make_unique<Fetch>(*this, user(), std::move(courses));
    lastFetchFailed_ = false;
    fetch_->start();
}

void StudyPlan::fetched(std::int32_t classId, std::optional<std::vector<nlohmann::json>> entries) {
    // Fetch reports the end with class id 0; any other id is a course just fetched.
    if (classId == 0) {  // the end of the fetch
        lastFetchFailed_ = fetch_ && fetch_->failed_;
        // Deleted after the call that told of it has returned.
        if (fetch_) MainQueue::main().post([done = std::shared_ptr<Fetch>(std::move(fetch_))] {});
        changed();
        return;
    }
    // Only a course whose list arrived gets its finished lessons marked as studied before the
    // plan.
    if (entries) noteStudiedBefore(PlanStore::lessonsOf(user(), classId));
    changed();
}

void StudyPlan::noteStudiedBefore(const std::vector<CourseLesson>& lessons) {
    const std::string userid = user();
    const auto known = PlanStore::studiedDays(userid);
    // Lessons with a stored day are skipped, so the day first recorded for them is kept.
    for (const auto& lesson : lessons)
        if (!known.contains(lesson.lessionsid) && studiedToTheEnd(lesson.lessionsid))
            PlanStore::markStudied(userid, lesson.lessionsid, PlanStore::kBeforePlan);
}

void StudyPlan::noteStudied(PlanDays::Day today) {
    const auto stored = settings();
    if (!stored) return;
    const std::string userid = user();
    const auto known = PlanStore::studiedDays(userid);
    bool any = false;
    // Only lessons of the plan's courses are checked, and only those without a stored day.
    for (const auto& lesson : lessonsOfCourses(userid, stored->courses))
        if (!known.contains(lesson.lessionsid) && studiedToTheEnd(lesson.lessionsid))
            any |= PlanStore::markStudied(userid, lesson.lessionsid, PlanDays::text(today));
    // Listeners are told only when at least one mark reports success.
    if (any) changed();
}

ObserverToken StudyPlan::listen(std::function<void()> listener) { return listeners_.add(std::move(listener)); }

void StudyPlan::changed() { listeners_.tell(); }

void StudyPlan::reset() {
    // Drops any running fetch and the failure flag; the stored plan and the listeners stay.
    fetch_.reset();
    lastFetchFailed_ = false;
}

}  // namespace ql
