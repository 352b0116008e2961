/*
 * Drives a paged list from a ql::PagedRequest, with this object acting as the request's receiver.
 * getJson advances the pager, and getArray passes the rows to the screen through addPage. It
 * relies on answerReadable_, which getJson sets for the same answer. The list's last-row handler
 * asks for the next page. When stored pages are set, each send first shows a stored copy through
 * an OfflineMarker's events. givingStored_ keeps stored answers from moving the pager, and
 * storedFrom_ records the row count where the stored rows began, for keepRows. A refresh keeps the
 * old pager until a readable answer arrives and puts it back on failure.
 */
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

void PagedListLoader::setStoredPages(StoredPages stored) {
    stored_ = std::move(stored);
    // The marker is created only on the first call; later calls change the stored pages but keep
    // the marker's first top position.
    if (!marker_) marker_ = new OfflineMarker(screen_, stored_.markTop);
}

void PagedListLoader::start() {
    // The waiting view is created only if none exists; getJson deletes it when the first answer
    // arrives.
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
    // The pager is saved before the restart so that refreshFailed can put the old paging back
    // under the rows still on show.
    refresh_ = Refresh{pages_.pager(), std::move(clearRows), std::move(done)};
    pages_.restart();
    storedFrom_.reset();
    list_->setFooterLoading(false);
    // A refresh wants what is new: never a stored answer in its place.
    pages_.send(this, stored_.refreshHost.value_or(pages_.host()), false);
}

void PagedListLoader::refreshFailed() {
    // Requires a pending refresh; both callers check refresh_ before calling.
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
    storedFrom_.reset();
    // An empty storedOn means there is no stored copy to show first.
    if (stored_.storedOn.empty()) pages_.send(this);
    else pages_.sendStoredFirst(this, stored_.storedOn, storedEvents());
}

ql::StoredFirstRequest::Events PagedListLoader::storedEvents() {
    return marker_->events({.stored =
                                [this] {
                                    // Counts the rows already listed before the stored page. For
                                    // example, with 20 rows from page 1, storedFrom_ is 20, and
                                    // keepRows(20) runs when the fresh page arrives.
                                    storedFrom_ = rowCount();
                                    givingStored_ = true;
                                },
                            .fresh = [this] { givingStored_ = false; },
                            .failed =
                                [this] {
                                    givingStored_ = false;
                                    storedFrom_.reset();
                                    list_->setFooterLoading(false);
                                }});
}

int PagedListLoader::rowCount() const { return list_->model() ? list_->model()->rowCount() : 0; }

void PagedListLoader::getJson(const std::optional<nlohmann::json>& answer) {
    delete waiting_;
    // A stored answer removes the waiting view but never moves the pager.
    if (givingStored_) return;
    answerReadable_ = answer && answer->is_object() && !answer->empty();
    if (refresh_ && !answerReadable_) return;  // the paging stays where the rows are
    pages_.advance(answer);
}

void PagedListLoader::getArray(const std::optional<ql::RecordList>& items) {
    if (stopped_) return;
    if (givingStored_) {
        if (items && !items->empty()) {
            delete empty_;
            if (addPage) addPage(*items);
        }
        return;
    }
    std::function<void(bool)> refreshed;
    if (refresh_) {
        // An unreadable answer to a refresh counts as a failure: the old pager is restored,
        // done(false) is called, and the rows stay untouched.
        if (!answerReadable_) return refreshFailed();
        Refresh r = std::move(*refresh_);
        refresh_.reset();
        if (marker_) marker_->fresh();
        if (r.clearRows) r.clearRows();
        refreshed = std::move(r.done);
    }
    getPage(items);
    if (refreshed) refreshed(true);
}

void PagedListLoader::getPage(const std::optional<ql::RecordList>& items) {
    // The offset is read and cleared in one step, so it is used for at most one page.
    const std::optional<int> storedFrom = std::exchange(storedFrom_, std::nullopt);
    if (!items || items->empty()) {
        list_->setFooterLoading(false);
        // The empty label is shown only when the list has no rows and an empty text is set, and it
        // is never created twice.
        if (rowCount() == 0 && !empty_ && !options_.emptyText.isEmpty())
            empty_ = makeCentreLabel(screen_, options_.emptyText);
        return;
    }
    if (storedFrom && keepRows) keepRows(*storedFrom);
    delete empty_;
    dismissReload();
    if (addPage) addPage(*items);
    // addPage may call stop(); in that case the footer and the last-row check are left alone.
    if (stopped_) return;
    // After the rows are in: hiding the footer scrolls the list, which looks at its last row.
    list_->setFooterLoading(false);
    list_->checkLastRow();
}

void PagedListLoader::getDidFailWithError(const std::optional<ql::HttpError>&) {
    if (refresh_) {
        refreshFailed();
        // If rows are still on show, a failed refresh reports only through done(false). With no
        // rows, it goes on to the failure views.
        if (rowCount() > 0) return;
    }
    storedFrom_.reset();
    delete empty_;
    delete waiting_;
    list_->setFooterLoading(false);
    const bool hasRows = rowCount() > 0;
    if (!options_.failureNotice.isEmpty()) {
        OverlayNotice::show(screen_, options_.failureNotice, 1, true);
        // The notice shows with the orange badge for one second; if rows are on show, no reload is
        // offered.
        if (hasRows) return;
    } else if (hasRows && !options_.failureNoticeOverRows.isEmpty()) {
        OverlayNotice::show(screen_->window(), options_.failureNoticeOverRows, 1.0);
        return;
    }
    // Otherwise over the rows too: the page asked for did not come, and a touch asks for it again.
    offerReload();
}

void PagedListLoader::offerReload() {
    // Unless reloadOverScreen is set, the retry is offered inside the list, and each tap restarts
    // the load.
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

// Returns whichever reload button is on offer: the one over the screen first, otherwise the
// list's.
ReloadButton* PagedListLoader::reloadButton() const { return reload_ ? reload_.data() : list_->reloadButton(); }

void PagedListLoader::lastRowShown() {
    // No next page is asked for while the loader is stopped, while a load is running, or while a
    // reload button waits for a tap.
    if (stopped_ || isLoading() || reloadButton()) return;
    // Below page 2 the footer only hides and nothing is sent.
    if (pages_.page() < 2) return list_->setFooterLoading(false);
    list_->setFooterLoading(true);
    send();
}

}  // namespace qlgui
