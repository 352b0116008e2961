#pragma once
// The open-course tab: the free lessons of the kind chosen in the kind bar, page by page, each
// opening the lesson player. A kind starts again from its first page with an empty list; the
// request of the kind left is cancelled, so rows of two kinds never mix.

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "kit/NavBarScreen.h"
#include "kit/ReloadButton.h"
#include "kit/WaitingView.h"
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <vector>

namespace qlgui {

class ListView;
class OpenLessonModel;

class OpenCoursesScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    // The list starts under the kind bar and ends above the tab bar.
    static constexpr int kListTop = 30;
    static constexpr int kListHeight = 435;

    explicit OpenCoursesScreen(QWidget* parent = nullptr);
    ~OpenCoursesScreen() override;

    // The kind with this tag (0 讲座, 1 申论, 2 行测, 3 面试) from its first page.
    void chooseKind(int tag);
    // The lesson of a row: played, or a notice that it has no video yet.
    void openLessonAt(int row);

    const std::vector<ql::Lesson>& lessons() const;
    // The parameter string of the next request, and the page counter.
    const std::string& openUrl() const { return pager_.params(); }
    int page() const { return pager_.page(); }
    bool isLoading() const { return request_ && request_->isLoading(); }
    ListView* listView() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    ReloadButton* reloadButton() const;
    WaitingView* waitingView() const;

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void send();
    void removeNotices();
    void hideWaiting();
    void lastRowShown();

    bool started_ = false;
    ql::Pager pager_;
    std::shared_ptr<ql::ApiRequest> request_;
    ListView* list_;
    OpenLessonModel* model_;
    QPointer<WaitingView> waiting_;
    QPointer<QLabel> empty_;
    QPointer<ReloadButton> reload_;
    ql::ObserverToken kindObserver_;
};

}  // namespace qlgui
