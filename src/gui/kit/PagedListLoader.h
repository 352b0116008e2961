#pragma once
// The loading of a list that comes page by page: the waiting view until the first answer, the
// next page asked for (under the loading footer) whenever the last row comes into view while the
// service says more follow, the centred text of a list that came back empty, and what a failure
// shows. A failure covers the list with the reload button; a list that keeps its rows on failure
// says so in a notice instead once it has rows, and asks again at the end of the list.
//
// A list may start again from its first page (another choice of list, a refresh), and may show
// the stored copy of a page at once, which the fresh page replaces when it comes (StoredPages).
//
// The loader receives the answers of its pages; the screen is given the records of each page.

#include "api/AnswerReceiver.h"
#include "api/PagedRequest.h"
#include "kit/OfflineMarker.h"
#include "kit/ReloadButton.h"
#include "kit/WaitingView.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qlgui {

class ListView;

class PagedListLoader : public ql::AnswerReceiver {
public:
    struct Options {
        // Shown over a list that came back empty; none when empty.
        QString emptyText{};
        // A one-second notice over the window, in place of the reload button, once the list has
        // rows. Empty: a failure always offers the reload button.
        QString failureNoticeOverRows{};
        // A one-second notice over the screen, with the orange badge, on every failure; the reload
        // button comes only while the list has no rows.
        QString failureNotice{};
        // The waiting view covers the screen while the first page (or its retry) loads.
        bool waitingView = true;
        // The reload button covers the whole screen rather than the list.
        bool reloadOverScreen = false;
    };

    // Where the stored copies of a page may be. A page with one shows it at once, marked as stored
    // (see OfflineMarker), and the list's own host is asked for the fresh page; when that brings
    // rows, the list keeps only the rows before the stored ones (`keepRows`) and takes the fresh
    // ones. When it fails, the stored rows stay, marked, with a short notice.
    struct StoredPages {
        std::vector<ql::Host> storedOn;
        // A refresh asks this host, the list's own when none.
        std::optional<ql::Host> refreshHost;
        // Where the mark goes over the screen.
        int markTop = 0;
    };

    // `screen` is what the waiting view and the empty text cover.
    PagedListLoader(QWidget* screen, ListView* list, ql::PagedRequest& pages, Options options);
    ~PagedListLoader() override { pages_.cancel(); }

    // Called with the records of each page that brought any (and of each stored copy shown).
    std::function<void(const ql::RecordList& records)> addPage;
    // Called when a fresh page takes the place of a stored copy: the rows from `rows` on go.
    std::function<void(int rows)> keepRows;
    void setStoredPages(StoredPages stored);
    // The rows shown are a stored copy that nothing fresh has replaced.
    bool showsStored() const { return marker_ && marker_->showsStored(); }
    OfflineMarker* offlineMarker() const { return marker_; }

    // Shows the waiting view and asks for the page due (the first, or again after a failure).
    void start();
    // Drops what is on its way and what the list says, and asks for the first page again; the
    // screen has emptied its rows.
    void restart();
    // Asks for the first page again while the rows stay. An answer that can be read replaces them
    // (`clearRows`, then the page as any other) and `done(true)` follows; a failure or an answer
    // that cannot be read (an error page) leaves the rows and the paging as they were and gives
    // `done(false)`. With no rows, a failure is also shown as any failure is.
    void refresh(std::function<void()> clearRows, std::function<void(bool fresh)> done);
    // No more answers or pages are taken (the list turned out to hold what it cannot show).
    void stop();

    bool isLoading() const { return pages_.isLoading(); }
    WaitingView* waitingView() const { return waiting_; }
    QLabel* emptyLabel() const { return empty_; }
    ReloadButton* reloadButton() const;

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

private:
    void send();
    void offerReload();
    void dismissReload();
    void lastRowShown();
    int rowCount() const;

    QWidget* screen_;
    ListView* list_;
    ql::PagedRequest& pages_;
    Options options_;
    StoredPages stored_;
    bool stopped_ = false;
    struct Refresh {
        ql::Pager before;
        std::function<void()> clearRows;
        std::function<void(bool)> done;
    };
    std::optional<Refresh> refresh_;
    bool answerReadable_ = false;  // the last whole answer was an answer object with something in it
    // A refresh that brought nothing ends here: the paging goes back to where it was.
    void refreshFailed();
    // The records of a page (or nothing) as they came.
    void getPage(const std::optional<ql::RecordList>& items);
    // The page on its way replaces the stored rows from this row on.
    std::optional<int> storedFrom_;
    // The answer being handed over is a stored copy.
    bool givingStored_ = false;
    ql::StoredFirstRequest::Events storedEvents();
    QPointer<OfflineMarker> marker_;
    QPointer<WaitingView> waiting_;
    QPointer<QLabel> empty_;
    QPointer<ReloadButton> reload_;  // over the screen
};

}  // namespace qlgui
