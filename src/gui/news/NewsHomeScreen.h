#pragma once
// The news home, the first section of the main frame: the column strip with its edit button,
// and under it the headline column's own list (slider, recommended news, open lessons) or the
// list screen of the chosen column laid over it. It owns the offline news download, which the
// main frame starts from its navigation bar.
//
// Built the first time it is shown and kept for the life of the app.

#include "api/Endpoints.h"
#include "api/AnswerReceiver.h"
#include "kit/Screen.h"
#include "kit/ScreenRequest.h"
#include "news/ColumnEditorScreen.h"
#include "news/NewsColumns.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;

namespace ql {
class OfflineDownload;
}

namespace qlgui {

class ColumnTabStrip;
class ListView;
class NewsListScreen;
class NewsHomeModel;
class PullToRefresh;
class StatusBarProgress;

class NewsHomeScreen : public Screen, public ql::AnswerReceiver, public ColumnEditorScreen::Delegate {
    Q_OBJECT
public:
    static constexpr const char* kHeadlineTypeId = "2000";
    static constexpr int kRefreshWaitMs = 2000;

    explicit NewsHomeScreen(QWidget* parent = nullptr);
    ~NewsHomeScreen() override;

    // Builds the screen now if it has not been built (it builds itself when first shown).
    void buildOnce();
    bool isBuilt() const { return built_; }

    // The main frame's dimming while a download runs, and opening a lesson (the lesson player
    // sets it once it exists; until then a lesson row opens nothing).
    std::function<void()> dim, undim;
    std::function<void(const ql::Lesson&)> openLesson;

    // The offline news download.
    void startOfflineDownload();
    void closeButtonClicked();
    ql::OfflineDownload& offlineDownload() const { return *download_; }
    StatusBarProgress* statusBarProgress() const { return progress_; }

    // A column of the strip chosen, by its position in `names`.
    void chooseColumn(int index);
    // A news row, a slider picture or a lesson row opened.
    void openNews(int position);
    void openHeadline(int index);
    void openLessonAt(int position);
    // Pull-to-refresh released: the three lists are asked again after a short wait.
    void refresh();

    const QStringList& names() const { return names_; }
    const std::string& openUrl() const { return openUrl_; }
    // The news on show is stored, marked as such, and nothing fresh has replaced it.
    bool showsStored() const;
    const std::vector<ql::NewsItem>& recommendedNews() const { return recommendedNews_; }
    const std::vector<ql::NewsItem>& headlineNews() const { return headlineNews_; }
    const std::vector<ql::Lesson>& teaserLessons() const { return teaserLessons_; }
    ColumnTabStrip* strip() const { return strip_; }
    ListView* listView() const { return list_; }
    NewsHomeModel* model() const { return model_; }
    PullToRefresh* pullToRefresh() const { return pull_; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    // The list screen of a column (created on its first choice), or null.
    NewsListScreen* columnScreen(ql::NewsColumns::Screen screen) const;

    // ql::AnswerReceiver
    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getArrayHeadline(const ql::RecordList& items) override;
    void getArrayClass(const ql::RecordList& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

    // ColumnEditorScreen::Delegate
    void done(ColumnEditorScreen* editor, const std::vector<std::string>& transTitle) override;

protected:
    void showEvent(QShowEvent*) override;

private:
    enum class List { Recommended, Headlines, Lessons };
    // The three lists, as at the start: the news stored first, then asked for.
    void load();
    void loadStoredFirst(List list);
    std::string urlOf(List list, ql::Host host) const;
    // `fresh`: the network's answer only, never a stored one in its place.
    void send(List list, ql::Host host, bool fresh);
    void reloadList();
    void addEmptyLabel(const QString& text);
    void removeEmptyLabel();
    bool rowsArrived(bool empty, const QString& emptyText, bool shownAtOnce);
    // A refresh ends once the headlines and the recommended news have both answered or failed:
    // it moved 最后更新 only when one of them brought news.
    void settleRefresh();
    void showColumn(NewsListScreen* screen);

    bool built_ = false;
    QStringList names_;
    std::string openUrl_;
    std::vector<ql::NewsItem> recommendedNews_, headlineNews_;
    std::vector<ql::Lesson> teaserLessons_;
    std::map<List, ScreenRequest> requests_;

    ColumnTabStrip* strip_ = nullptr;
    ListView* list_ = nullptr;
    NewsHomeModel* model_ = nullptr;
    PullToRefresh* pull_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    std::map<ql::NewsColumns::Screen, QPointer<NewsListScreen>> columns_;
    QPointer<NewsListScreen> provinceScreen_;

    StatusBarProgress* progress_ = nullptr;
    std::unique_ptr<ql::OfflineDownload> download_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool refreshing_ = false;
    bool refreshBroughtNews_ = false;
};

}  // namespace qlgui
