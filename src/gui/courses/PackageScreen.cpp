#include "courses/PackageScreen.h"

#include "courses/LessonListScreen.h"
#include "courses/PackageCourseRow.h"
#include "database/CourseStudyRecords.h"
#include "kit/CentreLabel.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/Pictures.h"
#include "platform/NetworkActivity.h"
#include "protocol/ClockTexts.h"

namespace qlgui {

PackageScreen::PackageScreen(const QString& title, int classId, int classUserId, QWidget* parent)
    : NavBarScreen(title, QString(), std::nullopt, parent),
      classId_(classId),
      pages_(classUserId, classId),
      title_(title),
      openedAt_(ql::ClockTexts::getNowDate()),
      list_(new ListView(this)),
      model_(new VectorListModel<ql::MyCourse>(this)) {
    setObjectName("PackageScreen");
    setPageName(QStringLiteral("套餐列表"));
    list_->setModel(model_);
    list_->setItemDelegate(new PackageCourseRow(list_));
    list_->setUniformItemSizes(true);
    list_->setLastRowHandler([this] { lastRowShown(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openCourseAt(index.row()); });
    waiting_ = new WaitingView(this);
    send();
}

void PackageScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
    list_->setBackground(Pictures::scaled("main_00.png", size()));
}

void PackageScreen::send() { pages_.send(this); }

void PackageScreen::getJson(const std::optional<nlohmann::json>& answer) {
    delete waiting_;
    ql::NetworkActivity::off();
    pages_.advance(answer);
}

void PackageScreen::getArray(const std::optional<ql::RecordList>& items) {
    const auto courses = items ? ql::recordsOf<ql::MyCourse>(*items) : std::vector<ql::MyCourse>{};
    list_->setFooterLoading(false);
    if (!courses.empty()) {
        delete empty_;
        list_->dismissReload();
        model_->append(courses);
    } else if (model_->rowCount() == 0 && !empty_) {
        empty_ = makeCentreLabel(this, QStringLiteral("该套餐还没有课程"));
    }
    list_->checkLastRow();
}

void PackageScreen::getDidFailWithError(const std::optional<ql::HttpError>& error) {
    if (error) ql::NetworkActivity::off();
    delete empty_;
    delete waiting_;
    list_->setFooterLoading(false);
    // Over the rows too: the page asked for did not come, and a touch asks for it again.
    list_->offerReload([this] {
        waiting_ = new WaitingView(this);
        send();
    });
}

void PackageScreen::lastRowShown() {
    if (isLoading() || list_->reloadButton()) return;
    if (pages_.page() < 2) return list_->setFooterLoading(false);
    list_->setFooterLoading(true);
    send();
}

void PackageScreen::openCourseAt(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const ql::MyCourse& course = model_->at(row);
    if (auto* stack = navigationStack())
        stack->push(new LessonListScreen(QString::fromStdString(ql::textOf(course.classTitle)),
                                         static_cast<int>(ql::integerOf(course.classId)),
                                         static_cast<int>(ql::integerOf(course.classUserId)), true),
                    true);
}

void PackageScreen::backTapped() {
    const int classId = classId_;
    const QString title = title_;
    const std::string openedAt = openedAt_;
    NavBarScreen::backTapped();
    // A package looked at for a minute or more counts as the course last studied.
    if (ql::ClockTexts::isLessThanOneMinuteFromNow(openedAt)) return;
    ql::PlayRecord record;
    record.currentPlayID = classId;
    record.classId = classId;
    record.classLessonTitle = title.toStdString();
    record.classLastPlayTime = openedAt;
    record.classLessonId = 0;
    ql::CourseStudyRecords::shared().addPlayRecord(record);
}

}  // namespace qlgui
