#pragma once
// The list of one news column shown over the news home, below its column strip: the column's
// articles page by page, a pull-to-refresh header, a loading footer while the next page loads,
// and a tap that opens the article. ColumnNewsScreen and ProvinceNewsScreen differ only in their Traits.
//
// The screen builds itself (and loads its first page) the first time it is shown, and reports
// its page views itself as it is shown and hidden: a holder does not forward the hooks.

#include <QLabel>
#include <QString>
#include <QTimer>

#include <string>
#include <vector>

#include "api/PagedRequest.h"
#include "kit/PagedListLoader.h"
#include "kit/Screen.h"
#include "kit/Style.h"

namespace qlgui {

class ListFooter;
class ListView;
class NewsListModel;
class PullToRefresh;

class NewsListScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kListHeight = Style::kScreenHeight - 154;
    static constexpr int kRefreshDelayMs = 2000;

    ~NewsListScreen() override;

    // Given before the screen is first shown.
    void setConsulttypeid(const QString& typeId);
    QString consulttypeid() const { return consulttypeid_; }

    const std::vector<ql::NewsItem>& records() const { return records_; }
    // The parameter string of the next request, and the page counter.
    std::string openUrl() const { return pages_.params(); }
    int page() const { return pages_.page(); }
    bool isBuilt() const { return built_; }
    bool isLoading() const { return pages_.isLoading(); }
    // The rows are a stored copy, marked as such, that nothing fresh has replaced.
    bool showsStored() const { return loader_.showsStored(); }
    OfflineMarker* offlineMarker() const { return loader_.offlineMarker(); }
    ListView* listView() const { return list_; }
    ListFooter* footer() const;
    PullToRefresh* pullToRefresh() const { return pull_; }
    // The label of an empty list, or null.
    QLabel* emptyLabel() const { return loader_.emptyLabel(); }

protected:
    struct Traits {
        // The pages come from the main host, or from the content host.
        bool onMainHost;
        QString pageName;
        bool pageNameWithTypeId;
        QString failureText;
        // Shown over a list that stays empty; none when empty.
        QString emptyText;
        int timeWidth;
        QString background;
    };
    NewsListScreen(Traits traits, QWidget* parent);

    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void build();
    void addRows(const ql::RecordList& records);
    void keepRows(int rows);
    void refreshNow();

    Traits traits_;
    QString consulttypeid_;
    std::vector<ql::NewsItem> records_;
    bool built_ = false;
    bool appeared_ = false;

    ListView* list_;
    NewsListModel* model_;
    PullToRefresh* pull_;
    QTimer refreshWait_;
    ql::PagedRequest pages_;
    PagedListLoader loader_;
};

}  // namespace qlgui
