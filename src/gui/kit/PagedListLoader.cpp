#include "kit/PagedListLoader.h"

#include "kit/CentreLabel.h"
#include "kit/ListView.h"
#include "kit/OverlayNotice.h"

#include <utility>

namespace qlgui {

PagedListLoader::PagedListLoader(QWidget* screen, ListView* list, ql::PagedRequest& pages, Options options)
    : screen_(screen), list_(list), pages_(pages), options_(std::move(options)) {
    list_->setLastRowHandler([this] { lastRowShown(); });
}

void PagedListLoader::start() {
    if (options_.waitingView && !waiting_) waiting_ = new WaitingView(screen_);
    send();
}

void PagedListLoader::restart() {
    pages_.restart();
    storedFrom_.reset();
    list_->setFooterLoading(false);
    delete empty_;
    dismissReload();
    start();
}

void PagedListLoader::refresh(std::function<void()> clearRows, std::function<void(bool fresh)> done) {
    refresh_ = Refresh{pages_.pager(), std::move(clearRows), std::move(done)};
    pages_.restart();
    storedFrom_.reset();
    list_->setFooterLoading(false);
    // Asked where the fresh copy of a stored page is asked: a refresh wants what is new.
    if (stored_.records) pages_.send(this, stored_.freshHost);
    else pages_.send(this);
}

void PagedListLoader::refreshFailed() {
    Refresh r = std::move(*refresh_);
    refresh_.reset();
    pages_.setPager(std::move(r.before));
    if (r.done) r.done(false);
}

void PagedListLoader::stop() {
    stopped_ = true;
    list_->setFooterLoading(false);
}

// A stored copy shows before the fresh page is asked for; the page counter follows the fresh
// answers only.
void PagedListLoader::send() {
    if (stored_.records) {
        if (auto rows = stored_.records(pages_.url())) {
            storedFrom_ = rowCount();
            if (!rows->empty()) {
                delete empty_;
                if (addPage) addPage(*rows);
            }
            return pages_.send(this, stored_.freshHost);
        }
    }
    storedFrom_.reset();
    pages_.send(this);
}

int PagedListLoader::rowCount() const { return list_->model() ? list_->model()->rowCount() : 0; }

void PagedListLoader::getJson(const std::optional<nlohmann::json>& answer) {
    delete waiting_;
    answerReadable_ = answer && answer->is_object() && !answer->empty();
    if (refresh_ && !answerReadable_) return;  // the paging stays where the rows are
    pages_.advance(answer);
}

void PagedListLoader::getArray(const std::optional<ql::RecordList>& items) {
    if (stopped_) return;
    std::function<void(bool)> refreshed;
    if (refresh_) {
        if (!answerReadable_) return refreshFailed();
        Refresh r = std::move(*refresh_);
        refresh_.reset();
        if (r.clearRows) r.clearRows();
        refreshed = std::move(r.done);
    }
    getPage(items);
    if (refreshed) refreshed(true);
}

void PagedListLoader::getPage(const std::optional<ql::RecordList>& items) {
    const std::optional<int> storedFrom = std::exchange(storedFrom_, std::nullopt);
    if (!items || items->empty()) {
        list_->setFooterLoading(false);
        if (rowCount() == 0 && !empty_ && !options_.emptyText.isEmpty())
            empty_ = makeCentreLabel(screen_, options_.emptyText);
        return;
    }
    if (storedFrom && stored_.keepRows) stored_.keepRows(*storedFrom);
    delete empty_;
    dismissReload();
    if (addPage) addPage(*items);
    if (stopped_) return;
    // After the rows are in: hiding the footer scrolls the list, which looks at its last row.
    list_->setFooterLoading(false);
    list_->checkLastRow();
}

void PagedListLoader::getDidFailWithError(const std::optional<ql::HttpError>&) {
    if (refresh_) {
        refreshFailed();
        if (rowCount() > 0) return;
    }
    storedFrom_.reset();
    delete empty_;
    delete waiting_;
    list_->setFooterLoading(false);
    const bool hasRows = rowCount() > 0;
    if (!options_.failureNotice.isEmpty()) {
        OverlayNotice::show(screen_, options_.failureNotice, 1, true);
        if (hasRows) return;
    } else if (hasRows && !options_.failureNoticeOverRows.isEmpty()) {
        OverlayNotice::show(screen_->window(), options_.failureNoticeOverRows, 1.0);
        return;
    }
    // Otherwise over the rows too: the page asked for did not come, and a touch asks for it again.
    offerReload();
}

void PagedListLoader::offerReload() {
    if (!options_.reloadOverScreen) return list_->offerReload([this] { start(); });
    if (reload_) return;
    reload_ = new ReloadButton(screen_, [this] {
        reload_ = nullptr;  // a failure of the retry may offer a new one
        start();
    });
}

void PagedListLoader::dismissReload() {
    list_->dismissReload();
    if (reload_) reload_->dismiss();
    reload_ = nullptr;
}

ReloadButton* PagedListLoader::reloadButton() const { return reload_ ? reload_.data() : list_->reloadButton(); }

void PagedListLoader::lastRowShown() {
    if (stopped_ || isLoading() || reloadButton()) return;
    if (pages_.page() < 2) return list_->setFooterLoading(false);
    list_->setFooterLoading(true);
    send();
}

}  // namespace qlgui
