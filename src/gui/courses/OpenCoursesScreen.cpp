#include "courses/OpenCoursesScreen.h"

#include "courses/CourseKindBar.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/OpenLessonRow.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/Pictures.h"
#include "kit/Style.h"
#include "platform/Analytics.h"
#include "platform/NetworkActivity.h"

namespace qlgui {

namespace {

constexpr const char* kEndpoint = "openclass_list.php";
// The service's kind ids, by the kind bar's tags.
constexpr int kKindIds[] = {1, 6, 7, 8};

std::string kindParams(int tag) {
    return tag >= 0 && tag < 4 ? ql::Endpoints::openClassListParams(kKindIds[tag]) : std::string();
}

}  // namespace

OpenCoursesScreen::OpenCoursesScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("公开课"), std::nullopt, std::nullopt, parent),
      list_(new ListView(this)),
      model_(new OpenLessonModel(this)),
      pages_(ql::Host::Content, kEndpoint, [this](const std::string& pagePart) { return kindParams(kind_) + pagePart; }),
      loader_(this, list_, pages_,
              {.emptyText = QStringLiteral("该课程还没有课件"),
               .failureNoticeOverRows = QStringLiteral("数据请求失败,请稍后重试"),
               .reloadOverScreen = true}) {
    setObjectName("OpenCoursesScreen");
    setPageName(QStringLiteral("公开课程列表"));
    list_->setModel(model_);
    list_->setItemDelegate(new OpenLessonRow(list_));
    list_->setUniformItemSizes(true);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openLessonAt(index.row()); });
    loader_.addPage = [this](const ql::RecordList& records) { model_->append(ql::recordsOf<ql::Lesson>(records)); };
    loader_.keepRows = [this](int rows) { model_->truncate(rows); };
    loader_.setStoredPages({.storedOn = {pages_.host()}, .markTop = kListTop});
    kindObserver_ = ql::NotificationCenter::defaultCenter().addObserver(
        CourseKindBar::kNotification, [this](const ql::Notification& n) { chooseKind(std::atoi(n.objectText.c_str())); });
}

const std::vector<ql::Lesson>& OpenCoursesScreen::lessons() const { return model_->lessons(); }

void OpenCoursesScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(0, kListTop, width(), std::min(kListHeight, height() - kListTop));
}

void OpenCoursesScreen::showEvent(QShowEvent* event) {
    NavBarScreen::showEvent(event);
    // The list's background is made the first time the tab is shown: the tab is built with the
    // app's first frame, which the picture must not hold up.
    if (!backgroundMade_) {
        backgroundMade_ = true;
        list_->setBackground(Pictures::scaled("main_00.png", {Style::kScreenWidth, kListHeight}));
    }
    if (started_) return;
    // The first page is asked for the first time the tab is shown.
    started_ = true;
    loader_.start();
}

void OpenCoursesScreen::chooseKind(int tag) {
    // Whatever the kind left was still waiting for is dropped with it.
    started_ = true;
    kind_ = tag;
    model_->clear();
    loader_.restart();
}

void OpenCoursesScreen::openLessonAt(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const ql::Lesson& lesson = lessons()[static_cast<size_t>(row)];
    if (ql::textOf(lesson.classUrl).empty()) {
        OverlayNotice::show(window(), QStringLiteral("该视频还没有数据!"), 2);
        ql::NetworkActivity::off();
        return;
    }
    ql::Analytics::event("normal", "选择了公开课 : " + ql::textOf(lesson.classTitle));
    if (auto* stack = navigationStack()) stack->push(new LessonPlayerScreen(lesson), true);
}

}  // namespace qlgui
