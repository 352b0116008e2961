/*
 * Lists the courses of one package page by page and opens a lesson list for the one tapped. The
 * loader drives the requests through pages_, hands each page's records to the model through
 * addPage, and cuts rows back through keepRows. When the screen is left by back, the time stamped
 * at construction decides whether a study record is written for the package.
 */
#include "courses/PackageScreen.h"

#include "courses/LessonListScreen.h"
#include "courses/PackageCourseRow.h"
#include "database/CourseStudyRecords.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/Pictures.h"
#include "protocol/ClockTexts.h"

namespace qlgui {

PackageScreen::PackageScreen(const QString& title, int classId, int classUserId, QWidget* parent)
    : NavBarScreen(title, QString(), std::nullopt, parent),
      classId_(classId),
      pages_(classUserId, classId),
      title_(title),
      openedAt_(ql::ClockTexts::nowText()),
      list_(new ListView(this)),
      model_(new VectorListModel<ql::MyCourse>(this)),
      loader_(this, list_, pages_, {QStringLiteral("该套餐还没有课程"), {}}) {
    setObjectName("PackageScreen");
    setPageName(QStringLiteral("套餐列表"));
    list_->setModel(model_);
    list_->setItemDelegate(new PackageCourseRow(list_));
    list_->setUniformItemSizes(true);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openCourseAt(index.row()); });
    // Both hooks are set before start(), so the first page that arrives already has a model to go
    // into.
    loader_.addPage = [this](const ql::RecordList& records) { model_->append(ql::recordsOf<ql::MyCourse>(records)); };
    loader_.keepRows = [this](int rows) { model_->truncate(rows); };
    loader_.setStoredPages({.storedOn = {pages_.host()}});
    loader_.start();
}

void PackageScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(rect());
    list_->setBackground(Pictures::scaled("main_00.png", size()));
}

void PackageScreen::openCourseAt(int row) {
    // Taps outside the loaded rows are ignored.
    if (row < 0 || row >= model_->rowCount()) return;
    const ql::MyCourse& course = model_->at(row);
    // Nothing opens when the screen is not on a navigation stack.
    if (auto* stack = navigationStack())
        stack->push(new LessonListScreen(QString::fromStdString(ql::textOf(course.classTitle)),
                                         static_cast<int>(ql::integerOf(course.classId)),
                                         static_cast<int>(ql::integerOf(course.classUserId)), true),
                    true);
}

void PackageScreen::backTapped() {
    // The fields are copied into locals first, so the record below is built only from locals once
    // the base back handling has run.
    const int classId = classId_;
    const QString title = title_;
    const std::string openedAt = openedAt_;
    NavBarScreen::backTapped();
    // A package looked at for a minute or more counts as the course last studied.
    if (ql::ClockTexts::isLessThanOneMinuteFromNow(openedAt)) return;
    // The package id fills both the play id and the class id, and lesson id 0 stands for no
    // particular lesson.
    ql::PlayRecord record;
    record.currentPlayID = classId;
    record.classId = classId;
    record.classLessonTitle = title.toStdString();
    record.classLastPlayTime = openedAt;
    record.classLessonId = 0;
    ql::CourseStudyRecords::shared().addPlayRecord(record);
}

}  // namespace qlgui
