#include "mall/CourseListScreen.h"

#include "kit/CentreLabel.h"
#include "kit/ImageLoader.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseRow.h"
#include "platform/NetworkActivity.h"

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
      model_(new VectorListModel<ql::Lesson>(this)) {
    setObjectName("CourseListScreen");
    backButton()->setPictures("back_market.png", "back_highlit.png");
    list_->setModel(model_);
    list_->setItemDelegate(new CourseRow(list_));
    list_->setUniformItemSizes(true);
    list_->setLastRowHandler([this] { lastRowShown(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openCourseAt(index.row()); });
    waiting_ = new WaitingView(this);
    send();
}

void CourseListScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
    // The list's light blue-white over the screen's picture.
    QPixmap background = Pictures::scaled("main_00.png", size());
    QPainter(&background).fillRect(background.rect(), QColor(251, 252, 255, 230));
    list_->setBackground(background);
}

void CourseListScreen::send() { pages_->send(this); }

void CourseListScreen::getJson(const std::optional<nlohmann::json>& answer) { pages_->advance(answer); }

void CourseListScreen::getArray(const std::optional<ql::RecordList>& items) {
    delete waiting_;
    ql::NetworkActivity::off();
    list_->setFooterLoading(false);
    list_->dismissReload();
    const auto courses = items ? ql::recordsOf<ql::Lesson>(*items) : std::vector<ql::Lesson>{};
    model_->append(courses);
    if (model_->rowCount() == 0 && !empty_) empty_ = makeCentreLabel(this, QStringLiteral("当前条件检索结果为空"));
    QStringList pictures;
    for (const auto& course : courses) pictures << CourseRow::pictureUrl(course);
    ImageLoader::prefetch(this, pictures, [this] { list_->viewport()->update(); });
    list_->checkLastRow();
}

void CourseListScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    delete waiting_;
    ql::NetworkActivity::off();
    list_->setFooterLoading(false);
    if (model_->rowCount() > 0) {
        // The rows stay; reaching the end again asks again.
        OverlayNotice::show(window(), QStringLiteral("数据请求失败,请稍后重试"), 1.0);
        return;
    }
    list_->offerReload([this] {
        waiting_ = new WaitingView(this);
        send();
    });
}

void CourseListScreen::lastRowShown() {
    if (pages_->isLoading() || list_->reloadButton() || waiting_) return;
    if (pages_->page() < 2) return list_->setFooterLoading(false);
    list_->setFooterLoading(true);
    send();
}

void CourseListScreen::openCourseAt(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    if (auto* stack = navigationStack())
        stack->push(new CourseDetailsScreen(CourseRow::numberText(model_->at(row))), true);
}

}  // namespace qlgui
