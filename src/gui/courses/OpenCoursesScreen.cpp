#include "courses/OpenCoursesScreen.h"

#include "courses/CourseKindBar.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/OpenLessonRow.h"
#include "kit/CentreLabel.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/Pictures.h"
#include "kit/ReloadButton.h"
#include "kit/Style.h"
#include "kit/WaitingView.h"
#include "platform/Analytics.h"
#include "platform/NetworkActivity.h"

#include <QLabel>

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
      model_(new OpenLessonModel(this)) {
    setObjectName("OpenCoursesScreen");
    setPageName(QStringLiteral("公开课程列表"));
    list_->setModel(model_);
    list_->setItemDelegate(new OpenLessonRow(list_));
    list_->setUniformItemSizes(true);
    list_->setBackground(Pictures::scaled("main_00.png", {Style::kScreenWidth, kListHeight}));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openLessonAt(index.row()); });
    list_->setLastRowHandler([this] { lastRowShown(); });
    kindObserver_ = ql::NotificationCenter::defaultCenter().addObserver(
        CourseKindBar::kNotification, [this](const ql::Notification& n) { chooseKind(std::atoi(n.objectText.c_str())); });
    pager_.reset(kindParams(0));
}

OpenCoursesScreen::~OpenCoursesScreen() {
    if (request_) request_->cancel();
}

const std::vector<ql::Lesson>& OpenCoursesScreen::lessons() const { return model_->lessons(); }

void OpenCoursesScreen::resizeEvent(QResizeEvent*) {
    list_->setGeometry(0, kListTop, width(), std::min(kListHeight, height() - kListTop));
}

void OpenCoursesScreen::showEvent(QShowEvent* event) {
    NavBarScreen::showEvent(event);
    if (started_) return;
    // The first page is asked for the first time the tab is shown.
    started_ = true;
    waiting_ = new WaitingView(this);
    send();
}

void OpenCoursesScreen::chooseKind(int tag) {
    // Whatever the kind left was still waiting for is dropped with it.
    if (request_) request_->cancel();
    started_ = true;
    if (!waiting_) waiting_ = new WaitingView(this);
    model_->clear();
    list_->setFooterLoading(false);
    pager_.reset(kindParams(tag));
    removeNotices();
    send();
}

void OpenCoursesScreen::send() {
    if (request_) request_->cancel();
    request_ = ql::ApiRequest::create();
    request_->setDelegate(this);
    ql::NetworkActivity::on();
    request_->getUrl(ql::Endpoints::apiUrl(ql::Host::Content, kEndpoint, pager_.params()));
}

void OpenCoursesScreen::getJson(const std::optional<nlohmann::json>& answer) {
    pager_.advance(answer.value_or(nlohmann::json()));
    removeNotices();
}

void OpenCoursesScreen::getArray(const std::optional<ql::RecordList>& items) {
    const auto lessons = items ? ql::recordsOf<ql::Lesson>(*items) : std::vector<ql::Lesson>{};
    hideWaiting();
    list_->setFooterLoading(false);
    if (!lessons.empty()) {
        removeNotices();
        model_->append(lessons);
    } else if (model_->rowCount() == 0 && !empty_) {
        empty_ = makeCentreLabel(this, QStringLiteral("该课程还没有课件"));
    }
    list_->checkLastRow();
}

void OpenCoursesScreen::getDidFailWithError(const std::optional<ql::HttpError>& error) {
    // An answer that could not be opened has already turned the indicator off.
    if (error) ql::NetworkActivity::off();
    removeNotices();
    hideWaiting();
    list_->setFooterLoading(false);
    if (model_->rowCount() > 0) {
        OverlayNotice::show(window(), QStringLiteral("数据请求失败,请稍后重试"), 1);
        return;
    }
    // With nothing to show, a touch anywhere asks again for the same page.
    reload_ = new ReloadButton(this, [this] {
        waiting_ = new WaitingView(this);
        send();
    });
}

ReloadButton* OpenCoursesScreen::reloadButton() const { return reload_; }

WaitingView* OpenCoursesScreen::waitingView() const { return waiting_; }

void OpenCoursesScreen::removeNotices() {
    delete empty_;
    if (reload_) reload_->dismiss();
}

void OpenCoursesScreen::hideWaiting() { delete waiting_; }

void OpenCoursesScreen::lastRowShown() {
    if (isLoading()) return;
    if (pager_.page() < 2) return list_->setFooterLoading(false);
    list_->setFooterLoading(true);
    send();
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
