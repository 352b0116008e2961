#pragma once
// The my-courses tab: the courses the logged-in user bought, asked for afresh every time the tab
// comes into view and when the list is pulled down. A package opens the list of its courses,
// any other course its lessons. Above the list, the study plan's header: the entry to the plan,
// and once there is one, the countdown and today's lessons.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/PullToRefresh.h"
#include "kit/ScreenRequest.h"
#include "kit/VectorListModel.h"
#include "kit/WaitingView.h"

#include <QPointer>
#include <QTimer>

namespace qlgui {

class ListView;
class StudyPlanHeader;

class MyCoursesScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    // A pull asks again this long after it is let go.
    static constexpr int kRefreshDelayMs = 3000;

    explicit MyCoursesScreen(QWidget* parent = nullptr);

    // Asks for the whole list again.
    void refresh();
    // The course of a row: a package opens its courses, another course its lessons.
    void openCourseAt(int row);

    const std::vector<ql::MyCourse>& courses() const { return model_->items(); }
    ListView* listView() const { return list_; }
    StudyPlanHeader* planHeader() const { return planHeader_; }
    void openStudyPlan();
    PullToRefresh* pullToRefresh() const { return pull_; }
    WaitingView* waitingView() const { return waiting_; }
    bool isLoading() const { return request_.isRunning(); }

    void viewWillAppear() override;

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void attachPullToRefresh();
    void layoutList();
    // Nothing readable came: the rows stay, and the user is told.
    void failed();
    void fetchPictures();

    ScreenRequest request_;
    StudyPlanHeader* planHeader_;
    ListView* list_;
    VectorListModel<ql::MyCourse>* model_;
    QPointer<PullToRefresh> pull_;
    bool answerReadable_ = false;  // the last answer was an answer object with something in it
    QPointer<WaitingView> waiting_;
    QTimer pullDelay_;
};

}  // namespace qlgui
