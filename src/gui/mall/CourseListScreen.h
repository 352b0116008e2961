#pragma once
// The courses of a catalogue choice or of a keyword, page by page ("课程列表"); a row opens the
// course's details.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/VectorListModel.h"
#include "kit/WaitingView.h"
#include "mall/CourseListPages.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace qlgui {

class ListView;

class CourseListScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    static CourseListScreen* ofCatalogue(const std::string& categoryId, const std::string& regionId,
                                         const std::string& subject);
    static CourseListScreen* ofKeyword(const std::string& keyword);

    void openCourseAt(int row);

    const std::vector<ql::Lesson>& courses() const { return model_->items(); }
    const ql::CourseListPages& pages() const { return *pages_; }
    ListView* listView() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    WaitingView* waitingView() const { return waiting_; }

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    explicit CourseListScreen(std::unique_ptr<ql::CourseListPages> pages);
    void send();
    void lastRowShown();

    std::unique_ptr<ql::CourseListPages> pages_;
    ListView* list_;
    VectorListModel<ql::Lesson>* model_;
    QPointer<WaitingView> waiting_;
    QPointer<QLabel> empty_;
};

}  // namespace qlgui
