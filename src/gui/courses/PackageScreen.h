#pragma once
// The courses inside a bought package ("选择模块"), page by page; each opens its lessons. A
// package studied for a minute or more is remembered as the course last studied.

#include "courses/LessonListPages.h"
#include "kit/NavBarScreen.h"
#include "kit/PagedListLoader.h"
#include "kit/VectorListModel.h"

#include <memory>
#include <string>

namespace qlgui {

class ListView;

class PackageScreen : public NavBarScreen {
    Q_OBJECT
public:
    PackageScreen(const QString& title, int classId, int classUserId, QWidget* parent = nullptr);

    void openCourseAt(int row);

    const std::vector<ql::MyCourse>& courses() const { return model_->items(); }
    // The parameter string of the next request, and the page counter.
    std::string requestParams() const { return pages_.params(); }
    int page() const { return pages_.page(); }
    // When the screen opened, "yyyy/MM/dd HH:mm:ss:SSS".
    const std::string& openedAt() const { return openedAt_; }
    void setOpenedAt(std::string when) { openedAt_ = std::move(when); }
    bool isLoading() const { return pages_.isLoading(); }
    ListView* listView() const { return list_; }
    QLabel* emptyLabel() const { return loader_.emptyLabel(); }

protected:
    void backTapped() override;
    void resizeEvent(QResizeEvent*) override;

private:

    int classId_;
    ql::LessonListPages pages_;
    QString title_;
    std::string openedAt_;
    ListView* list_;
    VectorListModel<ql::MyCourse>* model_;
    PagedListLoader loader_;
};

}  // namespace qlgui
