#pragma once
// The open-course tab: the free lessons of the kind chosen in the kind bar, page by page, each
// opening the lesson player. A kind starts again from its first page with an empty list; the
// request of the kind left is cancelled, so rows of two kinds never mix.

#include "api/PagedRequest.h"
#include "kit/NavBarScreen.h"
#include "kit/PagedListLoader.h"
#include "platform/NotificationCenter.h"

#include <QLabel>

#include <string>
#include <vector>

namespace qlgui {

class ListView;
class OpenLessonModel;

class OpenCoursesScreen : public NavBarScreen {
    Q_OBJECT
public:
    // The list starts under the kind bar and ends above the tab bar.
    static constexpr int kListTop = 30;
    static constexpr int kListHeight = 435;

    explicit OpenCoursesScreen(QWidget* parent = nullptr);

    // The kind with this tag (0 讲座, 1 申论, 2 行测, 3 面试) from its first page.
    void chooseKind(int tag);
    // The lesson of a row: played, or a notice that it has no video yet.
    void openLessonAt(int row);

    const std::vector<ql::Lesson>& lessons() const;
    // The parameter string of the next request, and the page counter.
    std::string openUrl() const { return pages_.params(); }
    int page() const { return pages_.page(); }
    bool isLoading() const { return pages_.isLoading(); }
    ListView* listView() const { return list_; }
    QLabel* emptyLabel() const { return loader_.emptyLabel(); }
    ReloadButton* reloadButton() const { return loader_.reloadButton(); }
    WaitingView* waitingView() const { return loader_.waitingView(); }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool started_ = false;
    bool backgroundMade_ = false;
    int kind_ = 0;
    ListView* list_;
    OpenLessonModel* model_;
    ql::PagedRequest pages_;
    PagedListLoader loader_;
    ql::ObserverToken kindObserver_;
};

}  // namespace qlgui
