/*
 * The constructor is private, so the two factories are the only way to make one, each with its own
 * page source that the screen owns.
 */
#pragma once
// The courses of a catalogue choice or of a keyword, page by page ("课程列表"); a row opens the
// course's details.

#include "kit/NavBarScreen.h"
#include "kit/PagedListLoader.h"
#include "kit/VectorListModel.h"
#include "mall/CourseListPages.h"

#include <memory>

namespace qlgui {

class ListView;

class CourseListScreen : public NavBarScreen {
    Q_OBJECT
public:
    static CourseListScreen* ofCatalogue(const std::string& categoryId, const std::string& regionId,
                                         const std::string& subject);
    static CourseListScreen* ofKeyword(const std::string& keyword);

    void openCourseAt(int row);

    const std::vector<ql::CourseSummary>& courses() const { return model_->items(); }
    const ql::CourseListPages& pages() const { return *pages_; }
    ListView* listView() const { return list_; }
    QLabel* emptyLabel() const { return loader_.emptyLabel(); }
    WaitingView* waitingView() const { return loader_.waitingView(); }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // It takes ownership of `pages`.
    explicit CourseListScreen(std::unique_ptr<ql::CourseListPages> pages);
    void addPage(const ql::RecordList& records);

    std::unique_ptr<ql::CourseListPages> pages_;
    ListView* list_;
    VectorListModel<ql::CourseSummary>* model_;
    // It is declared after pages_, list_ and model_ because its initialiser uses pages_ and list_.
    PagedListLoader loader_;
};

}  // namespace qlgui
