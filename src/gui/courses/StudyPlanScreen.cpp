/*
 * Edits a draft of the study plan and saves it through the shared StudyPlan. The constructor seeds
 * the draft from the stored settings or from defaults, listens to the plan, builds the list once
 * and asks for the bought courses. The answer arrives through getJson and then getArray, or
 * through getDidFailWithError; these fill bought_ and hand the courses to the plan. Every edit
 * changes draft_ and calls scheduleRebuild, which merges changes into one rebuild. That rebuild
 * replaces all sections and their accessory widgets from draft_, bought_ and the plan's preview.
 */
#include "courses/StudyPlanScreen.h"

#include "api/Endpoints.h"
#include "kit/Alert.h"
#include "kit/DatePicker.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/Pictures.h"
#include "kit/Stepper.h"
#include "kit/Style.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace qlgui {

namespace {

using Row = GroupedList::Row;
using ql::PlanDays::Day;

// Splits a sys_days value into calendar year, month and day for QDate; dayOf below is the inverse.
QDate qdateOf(Day day) {
    const std::chrono::year_month_day d(day);
    return QDate(static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}

Day dayOf(const QDate& date) {
    return std::chrono::sys_days(std::chrono::year(date.year()) / std::chrono::month(static_cast<unsigned>(date.month())) /
                                 std::chrono::day(static_cast<unsigned>(date.day())));
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A draft exam that matches none of kExams is a name of the user's own, shown in the "其他" field.
bool isListedExam(const std::string& name) {
    return std::any_of(std::begin(ql::StudyPlan::kExams), std::end(ql::StudyPlan::kExams),
                       [&](const char* exam) { return name == exam; });
}

// Every plain row is 40 high in a 14-point font; the colour goes to the detail text.
Row textRow(const QString& text, const QColor& colour = Qt::black) {
    Row row;
    row.title = text;
    row.height = 40;
    row.titleFont = Style::font(14);
    row.detailColour = colour;
    return row;
}

}  // namespace

StudyPlanScreen::StudyPlanScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("备考计划"), QString(), std::nullopt, parent), list_(new GroupedList(this)) {
    setObjectName("StudyPlanScreen");
    setPageName(QStringLiteral("备考计划"));
    setBackgroundPicture("main_00.png");
    setDoneButton([this] { save(); });
    // A stored plan is copied into the draft and enables the delete row; otherwise the draft uses
    // the first listed exam, a date 90 days ahead and 90 minutes a day.
    if (auto stored = ql::StudyPlan::shared().settings()) {
        draft_ = *stored;
        hasStoredPlan_ = true;
    } else {
        draft_.exam = ql::StudyPlan::kExams[0];
        draft_.examDate = ql::PlanDays::today() + std::chrono::days(90);
        draft_.minutesPerDay = 90;
    }
    // The listener only schedules a rebuild, so several plan changes in one turn give one rebuild.
    planListener_ = ql::StudyPlan::shared().listen([this] { scheduleRebuild(); });
    // Built at once so the screen shows the loading row before the courses arrive.
    rebuild();
    askForCourses();
}

void StudyPlanScreen::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

void StudyPlanScreen::askForCourses() {
    auto& prefs = ql::Preferences::standard();
    // Asks class.php for the user's courses with the stored user id and password; this screen gets
    // the answers.
    request_.sendStoredFirst(this,
                             ql::Endpoints::apiUrl(ql::Host::Content, "class.php",
                                                   ql::Endpoints::classParams(prefs.stringForKey("True_userid"),
                                                                              ql::LoginState::storedPassword())),
                             this);
}

void StudyPlanScreen::getJson(const std::optional<nlohmann::json>& answer) {
    // Only a non-empty JSON object counts as readable; getArray acts on whatever flag getJson last
    // set.
    answerReadable_ = answer && answer->is_object() && !answer->empty();
}

void StudyPlanScreen::getArray(const std::optional<ql::RecordList>& items) {
    // An unreadable answer takes the failure path and leaves bought_ as it was.
    if (!answerReadable_) return getDidFailWithError(std::nullopt);
    bought_.clear();
    // A missing item list is treated as no courses, which later shows the "还没有已购课程" row.
    for (const auto& course : items ? ql::recordsOf<ql::MyCourse>(*items) : std::vector<ql::MyCourse>{}) {
        // Courses whose classPresent is non-zero are left out of the plan.
        if (ql::integerOf(course.classPresent) != 0) continue;
        bought_.push_back({static_cast<std::int32_t>(ql::integerOf(course.classId)),
                           static_cast<std::int32_t>(ql::integerOf(course.classUserId)), ql::textOf(course.classTitle)});
    }
    coursesKnown_ = true;
    // A success clears any earlier failure, so the failure row goes away.
    coursesFailed_ = false;
    // The lesson lists make the preview; they are kept for a plan made offline later too.
    ql::StudyPlan::shared().refreshLessons(bought_);
    scheduleRebuild();
}

void StudyPlanScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    coursesFailed_ = true;
    scheduleRebuild();
}

void StudyPlanScreen::chooseExam(const QString& name) {
    // Surrounding spaces are dropped, so "  国考 " is stored as "国考".
    draft_.exam = name.trimmed().toStdString();
    scheduleRebuild();
}

void StudyPlanScreen::setExamDate(const QDate& date) {
    draft_.examDate = dayOf(date);
    scheduleRebuild();
}

void StudyPlanScreen::setMinutesPerDay(int minutes) {
    draft_.minutesPerDay = minutes;
    scheduleRebuild();
}

// Removes the course when it is already chosen; otherwise adds it only if it is among bought_, and
// ignores unknown ids.
void StudyPlanScreen::toggleCourse(int classId) {
    auto& chosen = draft_.courses;
    auto at = std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.classId == classId; });
    if (at != chosen.end()) {
        chosen.erase(at);
    } else {
        auto course = std::find_if(bought_.begin(), bought_.end(), [&](const auto& c) { return c.classId == classId; });
        if (course == bought_.end()) return;
        // Courses are studied in the order of the list.
        chosen.push_back(*course);
        // Orders the chosen courses by their place in bought_: with A, B, C bought and C chosen,
        // adding A gives [A, C]. Ids missing from bought_ rank last, and the stable sort keeps
        // their order.
        std::stable_sort(chosen.begin(), chosen.end(), [this](const auto& a, const auto& b) {
            auto rank = [this](int id) {
                return std::find_if(bought_.begin(), bought_.end(), [&](const auto& c) { return c.classId == id; }) - bought_.begin();
            };
            return rank(a.classId) < rank(b.classId);
        });
    }
    scheduleRebuild();
}

bool StudyPlanScreen::save() {
    // StudyPlan::save returns an empty string on success and a reason otherwise.
    const std::string problem = ql::StudyPlan::shared().save(draft_);
    if (!problem.empty()) {
        // On failure the alert shows the reason and the draft stays as it is for another try.
        Alert::show(window(), QStringLiteral("计划没有保存"), qs(problem), {QStringLiteral("好的")}, 0, 0, {});
        return false;
    }
    hasStoredPlan_ = true;
    OverlayNotice::show(window(), QStringLiteral("备考计划已保存"), 1);
    // Pops only when this screen is on top, so another screen pushed above it is not the one
    // removed.
    if (auto* stack = navigationStack(); stack && stack->topScreen() == this) stack->pop(true);
    return true;
}

void StudyPlanScreen::confirmRemoval() {
    // The QPointer lets the alert's answer arrive after the screen is gone without touching it.
    QPointer<StudyPlanScreen> self(this);
    Alert::show(window(), QString(), QStringLiteral("删除备考计划？已学记录和笔记会保留。"),
                {QStringLiteral("取消"), QStringLiteral("删除")}, 0, 0, [self](int index) {
                    // Index 1 is "删除"; "取消" and a destroyed screen both do nothing.
                    if (!self || index != 1) return;
                    ql::StudyPlan::shared().remove();
                    self->hasStoredPlan_ = false;
                    self->scheduleRebuild();
                });
}

QString StudyPlanScreen::outlookText() const {
    // Empty under the same condition that shows the placeholder preview in rebuild.
    if (!coursesKnown_ && draft_.courses.empty()) return {};
    return qs(ql::StudyPlan::shared().preview(draft_).statusText());
}

void StudyPlanScreen::scheduleRebuild() {
    // Calls made while a rebuild is pending are merged: three edits in one turn rebuild once.
    if (rebuildPlanned_) return;
    rebuildPlanned_ = true;
    // The timer has this screen as its context, so Qt drops the call when the screen is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        rebuildPlanned_ = false;
        rebuild();
    });
}

// Every rebuild makes new rows and accessory widgets from the current state and hands them all to
// the list.
void StudyPlanScreen::rebuild() {
    std::vector<GroupedList::Section> sections;

    GroupedList::Section exam{Row::headerRow(QStringLiteral("考试"), 36)};
    for (const char* name : ql::StudyPlan::kExams) {
        Row row = textRow(QString::fromUtf8(name));
        // The listed exam equal to the draft's exam gets the check mark.
        row.picture = draft_.exam == name ? QStringLiteral("CheckMark.png") : QStringLiteral("NocheckMark.png");
        row.tapped = [this, name] { chooseExam(QString::fromUtf8(name)); };
        exam.push_back(row);
    }
    Row own = textRow(QStringLiteral("其他"));
    auto* ownName = new QLineEdit;
    ownName->setPlaceholderText(QStringLiteral("填写考试名称"));
    ownName->setAccessibleName(QStringLiteral("考试名称"));
    ownName->setMaxLength(20);
    ownName->setFixedSize(120, 28);
    // The field shows the draft's exam only when it is a name of the user's own.
    if (!isListedExam(draft_.exam)) ownName->setText(qs(draft_.exam));
    // Typing changes the name without a rebuild, which would take the field from under the keys.
    connect(ownName, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.exam = text.trimmed().toStdString(); });
    own.accessory = ownName;
    exam.push_back(own);
    sections.push_back(exam);

    GroupedList::Section time{Row::headerRow(QStringLiteral("考试日期与每天学习时间"), 36)};
    Row date = textRow(QStringLiteral("日期"));
    auto* picker = new DatePicker(qdateOf(draft_.examDate));
    // No exam date before today can be picked.
    picker->setMinimumDate(qdateOf(ql::PlanDays::today()));
    picker->setFixedSize(picker->sizeHint());
    connect(picker, &DatePicker::dateChanged, this, &StudyPlanScreen::setExamDate);
    date.accessory = picker;
    time.push_back(date);
    Row minutes = textRow(QStringLiteral("每天"));
    // The daily minutes run from the plan's minimum to its maximum in steps of 15.
    auto* stepper = new Stepper(ql::StudyPlan::kMinMinutes, ql::StudyPlan::kMaxMinutes, 15, QStringLiteral(" 分钟"));
    stepper->setValue(draft_.minutesPerDay);
    stepper->setFixedSize(stepper->sizeHint());
    connect(stepper, &Stepper::valueChanged, this, &StudyPlanScreen::setMinutesPerDay);
    minutes.accessory = stepper;
    time.push_back(minutes);
    sections.push_back(time);

    GroupedList::Section courses{Row::headerRow(QStringLiteral("学习的课程"), 36)};
    // Until the courses arrive, the section says whether they are still loading or failed; once
    // known, an empty list gets its own message.
    if (!coursesKnown_) {
        courses.push_back(textRow(coursesFailed_ ? QStringLiteral("已购课程没能取到，请联网后再试")
                                                 : QStringLiteral("正在读取已购课程…"),
                                  Style::grey()));
    } else if (bought_.empty()) {
        courses.push_back(textRow(QStringLiteral("还没有已购课程，购买课程后即可制定备考计划")));
    }
    for (const auto& course : bought_) {
        Row row = textRow(qs(course.title));
        // Titles that wrap get taller rows, measured with the row font.
        row.height = list_->heightFor(row.title, row.titleFont, 20);
        const bool chosen = std::any_of(draft_.courses.begin(), draft_.courses.end(),
                                        [&](const auto& c) { return c.classId == course.classId; });
        row.picture = chosen ? QStringLiteral("CheckMark.png") : QStringLiteral("NocheckMark.png");
        const int id = course.classId;
        row.tapped = [this, id] { toggleCourse(id); };
        courses.push_back(row);
    }
    sections.push_back(courses);

    GroupedList::Section preview{Row::headerRow(QStringLiteral("计划预览"), 36)};
    // A preview is shown once courses are known, or before that when the draft already has
    // courses, such as a stored plan opened offline.
    if (coursesKnown_ || !draft_.courses.empty()) {
        const ql::PlanLayout laid = ql::StudyPlan::shared().preview(draft_);
        Row outlook = textRow(qs(laid.statusText()), Style::grey());
        outlook.titleFont = Style::font(14, true);
        outlook.height = list_->heightFor(outlook.title, outlook.titleFont, 20);
        preview.push_back(outlook);
        // A second row appears only when the layout reports lessons without a duration.
        if (const std::string missing = laid.withoutDurationText(); !missing.empty()) {
            Row row = textRow(qs(missing));
            row.height = list_->heightFor(row.title, row.titleFont, 20);
            preview.push_back(row);
        }
        if (ql::StudyPlan::shared().isFetching()) preview.push_back(textRow(QStringLiteral("正在读取课时…")));
        // At most kPreviewDays days are listed, even when the layout has more.
        for (std::size_t i = 0; i < laid.days.size() && i < kPreviewDays; ++i) {
            const ql::PlanDay& day = laid.days[i];
            Row row = textRow(QStringLiteral("%1 · %2 课 · 约 %3 分钟")
                                  .arg(qs(ql::PlanDays::monthDayText(day.date)))
                                  .arg(day.lessons.size())
                                  .arg(day.minutes));
            QStringList titles;
            for (const auto& entry : day.lessons) titles << qs(entry.lesson.title);
            row.subtitle = titles.join(QStringLiteral("；"));
            // A fixed 56 leaves room for the day line and the lesson titles under it.
            row.height = 56;
            preview.push_back(row);
        }
    } else {
        preview.push_back(textRow(QStringLiteral("选好课程后，这里会显示每天的安排"), Style::grey()));
    }
    sections.push_back(preview);

    // The delete row exists only when a plan is stored, and it goes away after removal or appears
    // after a save.
    if (hasStoredPlan_) {
        Row remove = textRow(QStringLiteral("删除备考计划"));
        remove.tapped = [this] { confirmRemoval(); };
        sections.push_back({remove});
    }
    list_->setSections(std::move(sections));
}

}  // namespace qlgui
