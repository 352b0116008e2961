#include "kit/PagedListLoader.h"

#include "kit/CentreLabel.h"
#include "kit/ListView.h"
#include "kit/OverlayNotice.h"
#include "platform/NetworkActivity.h"

namespace qlgui {

PagedListLoader::PagedListLoader(QWidget* screen, ListView* list, ql::PagedRequest& pages, Options options)
    : screen_(screen), list_(list), pages_(pages), options_(std::move(options)) {
    list_->setLastRowHandler([this] { lastRowShown(); });
}

void PagedListLoader::start() {
    waiting_ = new WaitingView(screen_);
    pages_.send(this);
}

void PagedListLoader::stop() {
    stopped_ = true;
    list_->setFooterLoading(false);
}

int PagedListLoader::rowCount() const { return list_->model() ? list_->model()->rowCount() : 0; }

void PagedListLoader::getJson(const std::optional<nlohmann::json>& answer) {
    delete waiting_;
    ql::NetworkActivity::off();
    pages_.advance(answer);
}

void PagedListLoader::getArray(const std::optional<ql::RecordList>& items) {
    if (stopped_) return;
    list_->setFooterLoading(false);
    if (!items || items->empty()) {
        if (rowCount() == 0 && !empty_) empty_ = makeCentreLabel(screen_, options_.emptyText);
        return;
    }
    delete empty_;
    list_->dismissReload();
    if (addPage) addPage(*items);
    if (!stopped_) list_->checkLastRow();
}

void PagedListLoader::getDidFailWithError(const std::optional<ql::HttpError>& error) {
    // A cancelled request has switched the indicator off already.
    if (error) ql::NetworkActivity::off();
    delete empty_;
    delete waiting_;
    list_->setFooterLoading(false);
    if (!options_.failureNoticeOverRows.isEmpty() && rowCount() > 0) {
        OverlayNotice::show(screen_->window(), options_.failureNoticeOverRows, 1.0);
        return;
    }
    // Over the rows too: the page asked for did not come, and a touch asks for it again.
    list_->offerReload([this] { start(); });
}

void PagedListLoader::lastRowShown() {
    if (stopped_ || isLoading() || list_->reloadButton()) return;
    if (pages_.page() < 2) return list_->setFooterLoading(false);
    list_->setFooterLoading(true);
    pages_.send(this);
}

}  // namespace qlgui
