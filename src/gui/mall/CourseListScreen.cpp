/*
 * Lists courses page by page from a page source that one of two factories makes. The paged loader
 * fetches each page and hands it to addPage. addPage appends the courses to the model and
 * prefetches their pictures, repainting the list as the pictures arrive. Tapping a row pushes that
 * course's details screen, keyed by its number.
 */
#include "mall/CourseListScreen.h"

#include "kit/ImageLoader.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Style.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseRow.h"

#include <QPainter>

namespace qlgui {

CourseListScreen* CourseListScreen::ofCatalogue(const std::string& categoryId, const std::string& regionId,
                                                const std::string& subject) {
    return new CourseListScreen(ql::CourseListPages::catalogue(categoryId, regionId, subject));
}

CourseListScreen* CourseListScreen::ofKeyword(const std::string& keyword) {
    return new CourseListScreen(ql::CourseListPages::keyword(keyword));
}

CourseListScreen::CourseListScreen(std::unique_ptr<ql::CourseListPages> pages)
    : NavBarScreen(QStringLiteral("课程列表"), QString(), std::nullopt),
      pages_(std::move(pages)),
      list_(new ListView(this)),
      model_(new VectorListModel<ql::CourseSummary>(this)),
      loader_(this, list_, *pages_, {QStringLiteral("当前条件检索结果为空"), QStringLiteral("数据请求失败,请稍后重试")}) {
    setObjectName("CourseListScreen");
    backButton()->setPictures("back_market.png", "back_highlit.png");
    list_->setModel(model_);
    list_->setItemDelegate(new CourseRow(list_));
    list_->setUniformItemSizes(true);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openCourseAt(index.row()); });
    // Both hooks are set before start, so the first page already finds them.
    loader_.addPage = [this](const ql::RecordList& records) { addPage(records); };
    // The loader can cut the model back to a row count it gives.
    loader_.keepRows = [this](int rows) { model_->truncate(rows); };
    // Stored pages are kept under the page source's host.
    loader_.setStoredPages({.storedOn = {pages_->host()}});
    loader_.start();
}

void CourseListScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
    // The list's light blue-white over the screen's picture.
    QPixmap background = Pictures::scaled("main_00.png", size());
    QPainter(&background).fillRect(background.rect(), Style::courseListTint());
    list_->setBackground(background);
}

void CourseListScreen::addPage(const ql::RecordList& records) {
    const auto courses = ql::recordsOf<ql::CourseSummary>(records);
    model_->append(courses);
    QStringList pictures;
    // Only the new page's pictures are prefetched.
    for (const auto& course : courses) pictures << CourseRow::pictureUrl(course);
    ImageLoader::prefetch(this, pictures, [this] { list_->viewport()->update(); });
}

void CourseListScreen::openCourseAt(int row) {
    // Rows outside the model are ignored.
    if (row < 0 || row >= model_->rowCount()) return;
    // The course number text doubles as the id the details screen requests.
    if (auto* stack = navigationStack())
        stack->push(new CourseDetailsScreen(CourseRow::numberText(model_->at(row))), true);
}

}  // namespace qlgui
