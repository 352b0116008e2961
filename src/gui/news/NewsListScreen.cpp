#include "news/NewsListScreen.h"

#include <QHideEvent>
#include <QShowEvent>

#include "kit/ListView.h"
#include "kit/Pictures.h"
#include "kit/PullToRefresh.h"
#include "news/ArticleOpener.h"
#include "news/NewsRow.h"

namespace qlgui {

namespace {

constexpr const char* kEndpoint = "consult.php";
constexpr int kPullHeight = 52;
// The background picture of a list that has one reaches under the tab bar.
constexpr int kBackgroundHeight = Style::kScreenHeight - 113;

}  // namespace

// A column of the news home asks the main host, a province list the content host; either shows
// the newest stored copy of a page first, whichever host gave it (the offline download asks the
// content host), and a refresh asks the content host.
NewsListScreen::NewsListScreen(Traits traits, QWidget* parent)
        : Screen(parent),
          traits_(std::move(traits)),
          list_(new ListView(this)),
          model_(new NewsListModel(this)),
          pages_(traits_.onMainHost ? ql::Host::Main : ql::Host::Content, kEndpoint,
                 [this](const std::string& pagePart) {
                     return ql::Endpoints::consultParams(consulttypeid_.toStdString()) + pagePart;
                 }),
          loader_(this, list_, pages_,
                  {.emptyText = traits_.emptyText, .failureNotice = traits_.failureText, .waitingView = false}) {
    resize(Style::kScreenWidth, kListHeight);
    setPageName(traits_.pageName);
    list_->setModel(model_);
    NewsRowOptions row;
    row.timeWidth = traits_.timeWidth;
    row.lineX = 10;
    row.lineInset = 22;
    row.lineBottom = 68;
    list_->setItemDelegate(new NewsRow(row, list_));
    list_->setUniformItemSizes(true);
    if (traits_.background.isEmpty())
        list_->setBackground(Qt::white);
    else
        list_->setBackground(Pictures::scaled(traits_.background, {Style::kScreenWidth, kBackgroundHeight}));

    PullToRefreshOptions pull;
    pull.threshold = kPullHeight;
    pull.refreshingHeight = kPullHeight;
    pull.loadingText = QStringLiteral("加载中..");
    pull_ = new PullToRefresh(list_, pull);
    connect(pull_, &PullToRefresh::refreshRequested, this, [this] { refreshWait_.start(); });
    refreshWait_.setSingleShot(true);
    refreshWait_.setInterval(kRefreshDelayMs);
    connect(&refreshWait_, &QTimer::timeout, this, [this] { refreshNow(); });

    loader_.addPage = [this](const ql::RecordList& records) { addRows(records); };
    loader_.keepRows = [this](int rows) { keepRows(rows); };
    loader_.setStoredPages({.storedOn = {ql::Host::Main, ql::Host::Content}, .refreshHost = ql::Host::Content});
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < static_cast<int>(records_.size()))
            openArticle(this, records_[static_cast<size_t>(index.row())], consulttypeid_);
    });
}

NewsListScreen::~NewsListScreen() {
    // A province list is discarded while it is on screen.
    if (appeared_) viewWillDisappear();
}

ListFooter* NewsListScreen::footer() const { return list_->footer(); }

void NewsListScreen::setConsulttypeid(const QString& typeId) {
    consulttypeid_ = typeId;
    setPageName(traits_.pageNameWithTypeId ? traits_.pageName + typeId : traits_.pageName);
}

void NewsListScreen::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    if (!built_) build();
    if (!appeared_) {
        appeared_ = true;
        viewDidAppear();
    }
    list_->checkLastRow();
}

void NewsListScreen::hideEvent(QHideEvent* event) {
    Screen::hideEvent(event);
    if (appeared_ && !event->spontaneous()) {
        appeared_ = false;
        viewWillDisappear();
    }
}

void NewsListScreen::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

void NewsListScreen::build() {
    built_ = true;
    loader_.start();
}

void NewsListScreen::addRows(const ql::RecordList& records) {
    auto rows = ql::recordsOf<ql::NewsItem>(records);
    records_.insert(records_.end(), rows.begin(), rows.end());
    model_->append(rows);
}

// A stored page gives way to the fresh copy of the same page, so that no row shows twice.
void NewsListScreen::keepRows(int rows) {
    records_.resize(static_cast<size_t>(rows));
    model_->setRecords(records_);
}

// A refresh asks for the column's first page again; the rows stay until a readable answer
// replaces them. Only such an answer moves 最后更新; a failure says so long enough to be read.
void NewsListScreen::refreshNow() {
    loader_.refresh(
        [this] {
            records_.clear();
            model_->setRecords({});
        },
        [this](bool fresh) { fresh ? pull_->finishRefreshing() : pull_->failRefreshing(this); });
}

}  // namespace qlgui
