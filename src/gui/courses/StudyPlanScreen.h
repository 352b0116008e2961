#pragma once
// The study plan: the exam (one of the usual ones, or a name of the user's own), its date, the
// minutes a day and the bought courses to study, with a preview of the plan they make — the
// outlook ("按当前进度将在考前 d 天完成" or "时间不够：还差 x 小时") and the first days — that
// follows every change. Saving hands the plan to its owner (StudyPlan), which keeps it per user.
// The bought courses show as stored first, so the screen works with no network; their lesson
// lists come from the plan's owner.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/ScreenRequest.h"
#include "study/StudyPlan.h"

#include <QPointer>

namespace qlgui {

class GroupedList;

class StudyPlanScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    // How many days the preview shows.
    static constexpr int kPreviewDays = 5;

    explicit StudyPlanScreen(QWidget* parent = nullptr);

    // The plan as the user has set it so far.
    const ql::StudyPlan::Settings& draft() const { return draft_; }
    void chooseExam(const QString& name);
    void setExamDate(const QDate& date);
    void setMinutesPerDay(int minutes);
    void toggleCourse(int classId);
    // The bought courses offered (packages are left out: their courses are bought one by one).
    const std::vector<ql::StudyPlan::CourseRef>& boughtCourses() const { return bought_; }
    bool hasCourseList() const { return coursesKnown_; }
    // Stores the plan, or says what is wrong with it. True once stored.
    bool save();
    GroupedList* list() const { return list_; }
    // The preview's outlook line as shown.
    QString outlookText() const;

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    // Rebuilt once the event that asked for it is over: the row widgets go with a rebuild.
    void scheduleRebuild();
    void askForCourses();
    void confirmRemoval();

    ql::StudyPlan::Settings draft_;
    bool hasStoredPlan_ = false;
    std::vector<ql::StudyPlan::CourseRef> bought_;
    bool coursesKnown_ = false;
    bool coursesFailed_ = false;
    bool answerReadable_ = false;
    ScreenRequest request_;
    GroupedList* list_;
    bool rebuildPlanned_ = false;
    ql::ObserverToken planListener_;
};

}  // namespace qlgui
