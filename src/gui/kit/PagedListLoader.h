#pragma once
// The loading of a list that comes page by page: the waiting view until the first answer, the
// next page asked for (under the loading footer) whenever the last row comes into view while the
// service says more follow, the centred text of a list that came back empty, and what a failure
// shows. A failure covers the list with the reload button; a list that keeps its rows on failure
// says so in a one-second notice instead once it has rows, and asks again at the end of the list.
//
// The loader receives the answers of its pages; the screen is given the records of each page.

#include "api/AnswerReceiver.h"
#include "api/PagedRequest.h"
#include "kit/WaitingView.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <functional>

namespace qlgui {

class ListView;

class PagedListLoader : public ql::AnswerReceiver {
public:
    struct Options {
        QString emptyText;
        // Empty: a failure always offers the reload button.
        QString failureNoticeOverRows;
    };

    // `screen` is what the waiting view and the empty text cover.
    PagedListLoader(QWidget* screen, ListView* list, ql::PagedRequest& pages, Options options);
    ~PagedListLoader() override { pages_.cancel(); }

    // Called with the records of each page that brought any.
    std::function<void(const ql::RecordList& records)> addPage;

    // Shows the waiting view and asks for the first page.
    void start();
    // No more answers or pages are taken (the list turned out to hold what it cannot show).
    void stop();

    bool isLoading() const { return pages_.isLoading(); }
    WaitingView* waitingView() const { return waiting_; }
    QLabel* emptyLabel() const { return empty_; }

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

private:
    void lastRowShown();
    int rowCount() const;

    QWidget* screen_;
    ListView* list_;
    ql::PagedRequest& pages_;
    Options options_;
    bool stopped_ = false;
    QPointer<WaitingView> waiting_;
    QPointer<QLabel> empty_;
};

}  // namespace qlgui
