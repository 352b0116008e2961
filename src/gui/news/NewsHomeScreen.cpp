#include "news/NewsHomeScreen.h"

#include "api/Endpoints.h"
#include "kit/CentreLabel.h"
#include "kit/ColumnTabStrip.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PullToRefresh.h"
#include "kit/StatusBarProgress.h"
#include "kit/Style.h"
#include "news/ArticleOpener.h"
#include "news/ColumnFiles.h"
#include "news/ColumnNewsScreen.h"
#include "news/NewsHomeList.h"
#include "news/NewsSliderCell.h"
#include "news/OfflineDownload.h"
#include "news/ProvinceNewsScreen.h"
#include "platform/MainQueue.h"

#include <QLabel>
#include <QTimer>

#include <thread>

namespace qlgui {

namespace {

using Column = ql::NewsColumns::Screen;

constexpr const char* kRecommendFile = "consult_recommend.php";
constexpr const char* kHeadlineFile = "headline.php";
constexpr const char* kLessonFile = "openclass_list_1.php";

QStringList toQt(const std::vector<std::string>& names) {
    QStringList out;
    for (const auto& n : names) out << QString::fromStdString(n);
    return out;
}

std::vector<std::string> toStd(const QStringList& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(n.toStdString());
    return out;
}

const char* objectNameOf(Column screen) {
    switch (screen) {
    case Column::National: return "nationalNews";
    case Column::WrittenTest: return "writtenTestNews";
    case Column::Essay: return "essayNews";
    case Column::Interview: return "interviewNews";
    case Column::CurrentAffairs: return "currentAffairsNews";
    default: return "provinceNews";
    }
}

}  // namespace

NewsHomeScreen::NewsHomeScreen(QWidget* parent) : Screen(parent) {
    setObjectName("NewsHomeScreen");
    setPageName("资讯页");
}

NewsHomeScreen::~NewsHomeScreen() {
    download_.reset();  // stops a run and waits for its threads before the hooks go
}

void NewsHomeScreen::showEvent(QShowEvent* e) {
    Screen::showEvent(e);
    buildOnce();
}

void NewsHomeScreen::buildOnce() {
    if (built_) return;
    built_ = true;

    // The offline download and its overlay.
    progress_ = new StatusBarProgress(this);
    connect(progress_, &StatusBarProgress::closeRequested, this, [this] { closeButtonClicked(); });
    ql::OfflineDownload::Hooks hooks;
    hooks.dim = [this] {
        if (dim) dim();
    };
    hooks.undim = [this] {
        if (undim) undim();
    };
    hooks.showOverlay = [this] { progress_->show(window()); };
    hooks.setOverlay = [this](float fraction, const std::string& text) {
        progress_->setProgress(fraction);
        progress_->setMessage(QString::fromStdString(text));
    };
    hooks.completeOverlay = [this](const std::string& totals) {
        progress_->show(window());
        progress_->finish(QString::fromStdString(totals));
    };
    hooks.hideOverlayLater = [this] { progress_->hideLater(); };
    hooks.categoryListEmpty = [this] { addEmptyLabel("获取头条失败"); };
    download_ = std::make_unique<ql::OfflineDownload>(std::move(hooks));

    // The headline column's list.
    list_ = new ListView(this);
    list_->setObjectName("newsList");
    list_->setGeometry(0, 39, Style::kScreenWidth, Style::kScreenHeight - 154);
    model_ = new NewsHomeModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new NewsHomeRows(list_));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        switch (model_->kindOf(index.row())) {
        case NewsHomeModel::Kind::News: openNews(model_->positionOf(index.row())); break;
        case NewsHomeModel::Kind::Lesson: openLessonAt(model_->positionOf(index.row())); break;
        case NewsHomeModel::Kind::Slider: break;
        }
    });
    PullToRefreshOptions pullOptions;
    pullOptions.loadingText = "正在刷新..";
    pullOptions.threshold = 51;  // more than 50 points
    pullOptions.refreshingHeight = 40;
    pullOptions.lastUpdatedPrefix = "最后更新： ";
    pullOptions.timeFormat = "MM-dd HH:mm";
    pull_ = new PullToRefresh(list_, pullOptions);
    connect(pull_, &PullToRefresh::refreshRequested, this, [this] { refresh(); });

    // The columns.
    ql::ColumnFiles::ensure();
    names_ = toQt(ql::ColumnFiles::read(ql::ColumnFiles::kSubscribed));

    // The strip, over the list.
    strip_ = new ColumnTabStrip(this);
    strip_->setGeometry(0, 0, Style::kScreenWidth, ColumnTabStrip::kHeight);
    strip_->setShadow(Style::stripShadow());
    strip_->setColumns(names_);
    strip_->selectTab(0, false);
    connect(strip_, &ColumnTabStrip::tabSelected, this, [this](int index) { chooseColumn(index); });
    // The column on screen was unsubscribed: the screen follows the strip to its first column.
    connect(strip_, &ColumnTabStrip::selectionFellBack, this, [this](int index) { chooseColumn(index); });
    connect(strip_, &ColumnTabStrip::editRequested, this, [this] {
        auto* editor = new ColumnEditorScreen();
        editor->setDelegate(this);
        if (auto* stack = navigationStack()) stack->push(editor, true);
        else delete editor;
    });
    reloadList();
    // Built when first shown: children made now are shown by hand.
    list_->show();
    strip_->show();

    openUrl_ = ql::NewsColumns::recommendParams(toStd(names_));
    load();
}

// The headlines first: what they say (or that they failed) is what the top of the screen shows.
void NewsHomeScreen::load() {
    loadStoredFirst(List::Headlines);
    loadStoredFirst(List::Recommended);
    send(List::Lessons, ql::Host::Content, false);
}

// What was stored last shows at once, whether a visit or the offline download (which asks the
// content host) stored it, and the main host is asked for the fresh list.
void NewsHomeScreen::loadStoredFirst(List list) {
    const std::string url = urlOf(list, ql::Host::Main);
    requests_[list].sendStoredFirst(this, url, this, ColumnTabStrip::kHeight, {url, urlOf(list, ql::Host::Content)});
}

bool NewsHomeScreen::showsStored() const {
    for (const auto& [list, request] : requests_)
        if (list != List::Lessons && request.showsStored()) return true;
    return false;
}

std::string NewsHomeScreen::urlOf(List list, ql::Host host) const {
    switch (list) {
    case List::Recommended: return ql::Endpoints::apiUrl(host, kRecommendFile, openUrl_);
    case List::Headlines: return ql::Endpoints::apiUrl(host, kHeadlineFile, ql::Endpoints::kHeadlineParams);
    case List::Lessons: break;
    }
    return ql::Endpoints::apiUrl(host, kLessonFile, ql::Endpoints::kOpenClassTeaserParams);
}

void NewsHomeScreen::send(List list, ql::Host host, bool fresh) {
    if (fresh) requests_[list].sendFresh(this, urlOf(list, host));
    else requests_[list].send(this, urlOf(list, host));
}

void NewsHomeScreen::reloadList() {
    model_->reload(recommendedNews_, teaserLessons_);
    auto* slider = new NewsSliderCell(headlineNews_);
    connect(slider, &NewsSliderCell::headlineTapped, this, [this](int index) { openHeadline(index); });
    list_->setIndexWidget(model_->index(0), slider);
}

void NewsHomeScreen::addEmptyLabel(const QString& text) {
    if (emptyLabel_) return;
    emptyLabel_ = makeCentreLabel(this, text);
}

void NewsHomeScreen::removeEmptyLabel() {
    delete emptyLabel_;
    emptyLabel_ = nullptr;
}

void NewsHomeScreen::getJson(const std::optional<nlohmann::json>&) {}

// What the three answers share: an empty one leaves the rows as they are and says so (once); one
// with rows takes the label away, and the reload offer too when its rows show at once.
bool NewsHomeScreen::rowsArrived(bool empty, const QString& emptyText, bool shownAtOnce) {
    if (empty) {
        addEmptyLabel(emptyText);
        return false;
    }
    removeEmptyLabel();
    if (shownAtOnce) list_->dismissReload();
    return true;
}

void NewsHomeScreen::getArray(const std::optional<ql::RecordList>& items) {
    auto news = items ? ql::recordsOf<ql::NewsItem>(*items) : std::vector<ql::NewsItem>{};
    refreshBroughtNews_ |= !news.empty();
    settleRefresh();
    if (!rowsArrived(news.empty(), "", true)) return;
    recommendedNews_ = std::move(news);
    download_->setRecommended(recommendedNews_);
    reloadList();
}

void NewsHomeScreen::getArrayHeadline(const ql::RecordList& items) {
    auto headlines = ql::recordsOf<ql::NewsItem>(items);
    refreshBroughtNews_ |= !headlines.empty();
    settleRefresh();
    if (!rowsArrived(headlines.empty(), "获取头条失败", true)) return;
    headlineNews_ = std::move(headlines);
    download_->setHeadlines(headlineNews_);
    reloadList();
}

void NewsHomeScreen::getArrayClass(const ql::RecordList& items) {
    auto lessons = ql::recordsOf<ql::Lesson>(items);
    if (!rowsArrived(lessons.empty(), "", false)) return;
    // Shown at once: at a start the news usually comes first (stored), and the lessons must not
    // wait for a pull to show.
    teaserLessons_ = std::move(lessons);
    reloadList();
}

void NewsHomeScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    removeEmptyLabel();
    // A refresh says once, at its end, what it brought.
    if (refreshing_) settleRefresh();
    else OverlayNotice::show(this, "数据更新异常", 1.0, true);
    // With no news to show, the list says what happened and offers to try again.
    if (recommendedNews_.empty() && headlineNews_.empty()) list_->offerReload([this] { load(); });
}

void NewsHomeScreen::refresh() {
    // The wait runs off the UI thread; the requests go out on it.
    std::weak_ptr<bool> alive = alive_;
    std::thread([this, alive] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefreshWaitMs));
        ql::MainQueue::main().post([this, alive] {
            if (!alive.lock()) return;
            refreshing_ = true;
            refreshBroughtNews_ = false;
            // A refresh wants what is new: a stored answer must not pass for it.
            send(List::Recommended, ql::Host::Content, true);
            send(List::Headlines, ql::Host::Content, true);
            send(List::Lessons, ql::Host::Content, true);
            reloadList();
        });
    }).detach();
}

void NewsHomeScreen::settleRefresh() {
    if (!refreshing_) return;
    // Looked at once the callback is over, when its request no longer counts as running.
    QTimer::singleShot(0, this, [this] {
        if (!refreshing_ || requests_[List::Recommended].isRunning() || requests_[List::Headlines].isRunning()) return;
        refreshing_ = false;
        refreshBroughtNews_ ? pull_->finishRefreshing() : pull_->failRefreshing(this);
    });
}

void NewsHomeScreen::chooseColumn(int index) {
    if (index < 0 || index >= names_.size()) return;
    if (strip_->selectedIndex() != index) strip_->selectTab(index, true);
    auto column = ql::NewsColumns::columnFor(names_[index].toStdString());
    if (column) {
        if (column->screen == Column::Headlines) {
            list_->raise();
        } else if (column->screen == Column::Province) {
            // A province loads afresh on every choice.
            delete provinceScreen_;
            provinceScreen_ = new ProvinceNewsScreen(this);
            provinceScreen_->setConsulttypeid(QString::fromStdString(column->typeId));
            showColumn(provinceScreen_);
        } else {
            auto& screen = columns_[column->screen];
            if (!screen) {
                screen = new ColumnNewsScreen(this);
                screen->setObjectName(objectNameOf(column->screen));
                screen->setConsulttypeid(QString::fromStdString(column->typeId));
            }
            showColumn(screen);
        }
    }
    strip_->raise();
    if (emptyLabel_) emptyLabel_->raise();
}

void NewsHomeScreen::showColumn(NewsListScreen* screen) {
    // Over the home's own list, just below the strip.
    screen->setGeometry(0, 40, width(), NewsListScreen::kListHeight);
    screen->show();
    screen->raise();
}

NewsListScreen* NewsHomeScreen::columnScreen(Column screen) const {
    if (screen == Column::Province) return provinceScreen_;
    auto it = columns_.find(screen);
    return it == columns_.end() ? nullptr : it->second.data();
}

void NewsHomeScreen::openNews(int position) {
    if (position < 0 || position >= static_cast<int>(recommendedNews_.size())) return;
    const auto& item = recommendedNews_[static_cast<size_t>(position)];
    openArticle(this, item, QString::fromStdString(ql::textOf(item.classImg)));
}

void NewsHomeScreen::openHeadline(int index) {
    if (index < 0 || index >= static_cast<int>(headlineNews_.size())) return;
    openArticle(this, headlineNews_[static_cast<size_t>(index)], kHeadlineTypeId);
}

void NewsHomeScreen::openLessonAt(int position) {
    const auto& lessons = model_->lessons();
    if (position < 0 || position >= static_cast<int>(lessons.size())) return;
    const auto& lesson = lessons[static_cast<size_t>(position)];
    if (ql::textOf(lesson.classUrl).empty()) {
        OverlayNotice::show(this, "该视频还没有数据!", 2.0, true);
        return;
    }
    if (openLesson) openLesson(lesson);
}

void NewsHomeScreen::done(ColumnEditorScreen*, const std::vector<std::string>& transTitle) {
    // The strip follows at once; the recommended list keeps its columns until the next start.
    names_ = toQt(transTitle);
    strip_->setColumns(names_);
}

void NewsHomeScreen::startOfflineDownload() {
    buildOnce();
    if (!download_->start()) OverlayNotice::show(this, "离线下载还未结束，请稍后再试", 1.0, true);
}

void NewsHomeScreen::closeButtonClicked() { download_->stop(); }

}  // namespace qlgui
