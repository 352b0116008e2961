#include "news/NewsListScreen.h"

#include <QHideEvent>
#include <QShowEvent>

#include "api/StoredAnswer.h"
#include "kit/CentreLabel.h"
#include "kit/ListView.h"
#include "kit/OverlayNotice.h"
#include "kit/Pictures.h"
#include "kit/PullToRefresh.h"
#include "news/ArticleOpener.h"
#include "news/NewsRow.h"
#include "platform/NetworkActivity.h"

namespace qlgui {

namespace {

constexpr const char* kEndpoint = "consult.php";
constexpr int kPullHeight = 52;
// The background picture of a list that has one reaches under the tab bar.
constexpr int kBackgroundHeight = Style::kScreenHeight - 113;

}  // namespace

NewsListScreen::NewsListScreen(Traits traits, QWidget* parent)
        : Screen(parent), traits_(std::move(traits)), list_(new ListView(this)), model_(new NewsListModel(this)) {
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
    connect(pull_, &PullToRefresh::refreshRequested, this, [this] { refreshRequested(); });
    refreshWait_.setSingleShot(true);
    refreshWait_.setInterval(kRefreshDelayMs);
    connect(&refreshWait_, &QTimer::timeout, this, [this] { refreshNow(); });

    list_->setLastRowHandler([this] { lastRowShown(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < static_cast<int>(records_.size()))
            openArticle(this, records_[static_cast<size_t>(index.row())], consulttypeid_);
    });
}

NewsListScreen::~NewsListScreen() {
    if (request_) request_->cancel();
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
    pager_.reset(ql::Endpoints::consultParams(consulttypeid_.toStdString()));
    load();
}

void NewsListScreen::load() {
    // One request at a time: a second one for the same page would add its rows twice.
    if (isLoading()) return;
    if (!traits_.cacheFirst) return send(ql::Host::Content, false);
    if (auto stored = ql::StoredAnswer::open(ql::Endpoints::apiUrl(ql::Host::Main, kEndpoint, pager_.params()))) {
        showStored(*stored);
        return send(ql::Host::Content, true);
    }
    send(ql::Host::Main, false);
}

void NewsListScreen::send(ql::Host host, bool replacesStored) {
    replacesStored_ = replacesStored;
    request_ = ql::ApiRequest::create();
    request_->setDelegate(this);
    ql::NetworkActivity::on();
    request_->getUrl(ql::Endpoints::apiUrl(host, kEndpoint, pager_.params()));
}

// A stored page shows at once and stands in for the fresh copy of the same page, which replaces
// it when it comes: the page counter follows the fresh answer only, and no row shows twice.
void NewsListScreen::showStored(const nlohmann::json& answer) {
    auto stored = ql::recordsOf<ql::NewsItem>(ql::StoredAnswer::newsRecords(answer, "consult_list_arr"));
    storedFrom_ = static_cast<std::ptrdiff_t>(records_.size());
    if (stored.empty()) return;
    delete empty_;
    empty_ = nullptr;
    records_.insert(records_.end(), stored.begin(), stored.end());
    model_->append(stored);
}

void NewsListScreen::getJson(const std::optional<nlohmann::json>& answer) {
    pager_.advance(answer.value_or(nlohmann::json()));
}

void NewsListScreen::getArray(const std::optional<ql::RecordList>& items) {
    auto fresh = items ? ql::recordsOf<ql::NewsItem>(*items) : std::vector<ql::NewsItem>{};
    if (replacesStored_ && !fresh.empty() && storedFrom_ >= 0) {
        records_.resize(static_cast<size_t>(storedFrom_));
        model_->setRecords(records_);
    }
    replacesStored_ = false;
    storedFrom_ = -1;
    if (!fresh.empty()) {
        delete empty_;
        empty_ = nullptr;
        list_->dismissReload();
        records_.insert(records_.end(), fresh.begin(), fresh.end());
        model_->append(fresh);
    } else if (!traits_.emptyText.isEmpty() && records_.empty() && !empty_) {
        empty_ = makeCentreLabel(this, traits_.emptyText);
    }
    // After the rows are in: hiding the footer scrolls the list, which looks at its last row.
    list_->setFooterLoading(false);
    list_->checkLastRow();
}

void NewsListScreen::getDidFailWithError(const std::optional<ql::HttpError>& error) {
    // An answer that could not be opened has already turned the indicator off.
    if (error) ql::NetworkActivity::off();
    replacesStored_ = false;
    storedFrom_ = -1;
    list_->setFooterLoading(false);
    OverlayNotice::show(this, traits_.failureText, 1, true);
    // With nothing to show, the list says what happened and offers to try again.
    if (records_.empty()) list_->offerReload([this] { load(); });
}

void NewsListScreen::refreshRequested() { refreshWait_.start(); }

// A refresh starts the column again from its first page.
void NewsListScreen::refreshNow() {
    if (request_) request_->cancel();
    records_.clear();
    storedFrom_ = -1;
    model_->setRecords({});
    pager_.reset(ql::Endpoints::consultParams(consulttypeid_.toStdString()));
    load();
    pull_->finishRefreshing();
}

void NewsListScreen::lastRowShown() {
    if (pager_.page() < 2) return list_->setFooterLoading(false);
    if (isLoading()) return;
    list_->setFooterLoading(true);
    load();
}

}  // namespace qlgui
