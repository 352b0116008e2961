// The news home against qinglan-service, offscreen: its cached-first lists, the slider, the
// empty-list label, the columns laid over it, the column editor's hand-back and the refresh.

#include "GuiGestures.h"
#include "GuiWait.h"
#include "ServiceControl.h"
#include "TestSupport.h"
#include "api/Endpoints.h"
#include "app/App.h"
#include "app/MainFrame.h"
#include "kit/Alert.h"
#include "kit/Animations.h"
#include "kit/ColumnTabStrip.h"
#include "kit/DragScrolling.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OfflineMarker.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/PullToRefresh.h"
#include "kit/QtMainQueue.h"
#include "kit/StatusBarProgress.h"
#include "kit/UrlOpener.h"
#include "news/ArticleScreen.h"
#include "news/ColumnEditorScreen.h"
#include "news/ColumnFiles.h"
#include "news/NewsHomeList.h"
#include "news/NewsHomeScreen.h"
#include "news/NewsListScreen.h"
#include "news/NewsSliderCell.h"
#include "news/OfflineDownload.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QScroller>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlgui;
using Column = ql::NewsColumns::Screen;

namespace {

class NewsHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service->ok());
        qltest::connectClient(*service, queue);
        Animations::setEnabled(false);
        UrlOpener::setHandler([](const QString&) {});
    }
    void TearDown() override {
        app.reset();
        window.reset();
        qltest::disconnectClient();
    }
    void launch() {
        window = std::make_unique<PhoneWindow>();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        app = std::make_unique<App>(window.get());
        app->launch();
        while (auto* a = Alert::visible(window.get())) a->press(0);  // a version alert, if any
        ASSERT_TRUE(home()->isBuilt());
    }
    // A fresh app, as after a restart, on the same data.
    void relaunch() {
        app.reset();
        window.reset();
        launch();
    }
    NewsHomeScreen* home() { return app->mainFrame()->newsHome(); }
    std::string host() const { return service->config().hosts.main; }

    // The enciphered requests the service answered, as "host file params".
    std::vector<std::string> asked(const std::string& file) {
        std::vector<std::string> out;
        auto log = qltest::controlGet(host(), "/control/records?kind=api");
        for (const auto& r : log["records"])
            if (r["data"]["file"].get<std::string>() == file)
                out.push_back(r["data"]["host"].get<std::string>() + " " + r["data"]["params"].get<std::string>());
        return out;
    }
    void clearAsked() { qltest::controlPost(host(), "/control/reset", nlohmann::json::object()); }

    static std::string mainUrl(const char* file, std::string_view params) {
        return ql::Endpoints::apiUrl(ql::Host::Main, file, params);
    }

    std::unique_ptr<qltest::ServiceProcess> service = std::make_unique<qltest::ServiceProcess>();
    QtMainQueue queue;
    std::unique_ptr<PhoneWindow> window;
    std::unique_ptr<App> app;
};

TEST_F(NewsHome, ListsComeFromTheMainHostThenFromTheCacheWithTheServiceDown) {
    launch();
    ASSERT_TRUE(qltest::runUntil([&] {
        return home()->recommendedNews().size() == 10 && home()->headlineNews().size() == 3 &&
               home()->teaserLessons().size() == 2;
    }, 10000));
    // Nothing stored yet: the first lists come from the main host; the lessons always from the content host.
    EXPECT_EQ(asked("consult_recommend.php"),
              std::vector<std::string>{"main " + ql::NewsColumns::recommendParams({"头条", "国考", "行测", "申论", "面试", "时政", "北京", "上海"})});
    EXPECT_EQ(asked("headline.php"), std::vector<std::string>{"main typeid=2000"});
    EXPECT_EQ(asked("openclass_list_1.php"), std::vector<std::string>{"content openclassid=1"});
    // Five headlines served, three in the slider.
    auto* slider = qobject_cast<NewsSliderCell*>(home()->listView()->indexWidget(home()->model()->index(0)));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->headlines().size(), 3u);
    EXPECT_EQ(slider->captionText(), "  " + QString::fromStdString(ql::textOf(home()->headlineNews()[0].classTitle)));
    slider->setOffset(2 * NewsSliderCell::kWidth);
    EXPECT_EQ(slider->current(), 2);
    const auto shownTitle = home()->recommendedNews()[0].classTitle;

    // After a restart with the service gone, the stored lists show at once; the fresh lists asked
    // behind them fail, which leaves them, marked as stored, with a notice.
    service->stop();
    relaunch();
    EXPECT_EQ(home()->recommendedNews().size(), 10u);
    EXPECT_EQ(home()->recommendedNews()[0].classTitle, shownTitle);
    EXPECT_EQ(home()->headlineNews().size(), 3u);
    EXPECT_TRUE(qltest::runUntil([&] {
        auto* notice = OverlayNotice::visible(home());
        return notice && notice->text() == OfflineMarker::kKeptText;
    }, 10000));
    EXPECT_TRUE(home()->showsStored());
    EXPECT_EQ(home()->recommendedNews().size(), 10u) << "a failure keeps the rows";
}

TEST_F(NewsHome, StoredAnswersWithoutTheirListAndEmptyLists) {
    // A stored recommended answer without its list shows nothing; a stored empty headline list
    // puts up the label; the fresh lists replace both.
    ql::ColumnFiles::ensure();
    const auto params = ql::NewsColumns::recommendParams(ql::ColumnFiles::read(ql::ColumnFiles::kSubscribed));
    qltest::storeAnswer(mainUrl("consult_recommend.php", params), {{"returncode", 1}});
    qltest::storeAnswer(mainUrl("headline.php", ql::Endpoints::kHeadlineParams), {{"returncode", 1}, {"headline_arr", "null"}});
    launch();
    ASSERT_TRUE(home()->emptyLabel());
    EXPECT_EQ(home()->emptyLabel()->text(), "获取头条失败");
    ASSERT_TRUE(qltest::runUntil([&] { return home()->headlineNews().size() == 3 && home()->recommendedNews().size() == 10; }, 10000));
    EXPECT_EQ(home()->emptyLabel(), nullptr);
    EXPECT_EQ(asked("consult_recommend.php"), std::vector<std::string>{"main " + params});
    EXPECT_EQ(asked("headline.php"), std::vector<std::string>{"main typeid=2000"});
    EXPECT_FALSE(home()->showsStored());

    // A refresh asks the content host for all three, without looking at the cache.
    clearAsked();
    home()->pullToRefresh()->beginRefreshing();
    ASSERT_TRUE(qltest::runUntil([&] { return asked("consult_recommend.php").size() == 1 && asked("headline.php").size() == 1; }, 10000));
    EXPECT_EQ(asked("consult_recommend.php"), std::vector<std::string>{"content " + params});
    EXPECT_EQ(asked("headline.php"), std::vector<std::string>{"content typeid=2000"});
    EXPECT_TRUE(qltest::runUntil([&] { return home()->pullToRefresh()->state() == PullToRefresh::State::Idle; }, 5000));
    // The open lessons that came before are shown by that reload.
    EXPECT_EQ(home()->model()->lessons().size(), 2u);

    // A refresh that brings no news (the content host answering with error pages) says so and
    // keeps both the rows and the time of the last update.
    const QDateTime updated = home()->pullToRefresh()->lastUpdated();
    EXPECT_TRUE(updated.isValid());
    qltest::controlPost(host(), "/control/faults", {{"host", "content"}, {"status500", true}});
    home()->pullToRefresh()->beginRefreshing();
    ASSERT_TRUE(qltest::runUntil([&] { return home()->pullToRefresh()->state() == PullToRefresh::State::Idle; }, 8000));
    auto* notice = OverlayNotice::visible(home());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QString::fromUtf8(PullToRefresh::kFailedText));
    EXPECT_EQ(home()->pullToRefresh()->lastUpdated(), updated);
    EXPECT_EQ(home()->recommendedNews().size(), 10u);
}

TEST_F(NewsHome, ClosingTheOfflineRunStopsItAndARefusedRunSaysSo) {
    // Articles answered late, so that the run is still going when it is closed.
    qltest::controlPost(host(), "/control/faults",
                        {{"host", "content"}, {"path", "/API/qlmobile/consult_article.php"}, {"delayMs", 2000}});
    launch();
    ASSERT_TRUE(qltest::runUntil([&] { return home()->headlineNews().size() == 3; }, 10000));
    home()->startOfflineDownload();
    ASSERT_TRUE(app->mainFrame()->isDimmed());
    StatusBarProgress* bar = home()->statusBarProgress();
    ASSERT_TRUE(bar->isShown());

    // Asked again while it runs: refused, and the user is told.
    home()->startOfflineDownload();
    ASSERT_TRUE(OverlayNotice::visible(home()));
    EXPECT_EQ(OverlayNotice::visible(home())->text(), "离线下载还未结束，请稍后再试");

    // Closed: over at once; the download button works again straight away.
    bar->closeButton()->click();
    EXPECT_FALSE(home()->offlineDownload().running());
    EXPECT_FALSE(app->mainFrame()->isDimmed());
    ASSERT_TRUE(qltest::runUntil([&] { return !bar->isShown(); }));
    home()->startOfflineDownload();
    EXPECT_TRUE(home()->offlineDownload().running());
    EXPECT_TRUE(bar->isShown());
    EXPECT_NE(bar->text(), StatusBarProgress::finishedText());
}

TEST_F(NewsHome, ColumnsAreLaidOverTheHomeAndProvincesLoadAfreshEachTime) {
    launch();
    const QStringList names = home()->names();
    auto choose = [&](const QString& name) { home()->chooseColumn(names.indexOf(name)); };

    choose("国考");
    NewsListScreen* guokao = home()->columnScreen(Column::National);
    ASSERT_TRUE(guokao);
    EXPECT_EQ(guokao->consulttypeid(), "189");
    ASSERT_TRUE(qltest::runUntil([&] { return !guokao->records().empty(); }, 10000));
    choose("头条");
    choose("国考");
    EXPECT_EQ(home()->columnScreen(Column::National), guokao) << "kept, not rebuilt";

    auto choose_and_wait = [&](const QString& name, size_t requests) {
        choose(name);
        return qltest::runUntil([&] { return asked("consult.php").size() == requests; }, 10000);
    };
    ASSERT_TRUE(choose_and_wait("北京", 2));
    QPointer<NewsListScreen> beijing = home()->columnScreen(Column::Province);
    ASSERT_TRUE(beijing);
    EXPECT_EQ(beijing->consulttypeid(), "1831");
    ASSERT_TRUE(choose_and_wait("上海", 3));
    EXPECT_EQ(home()->columnScreen(Column::Province)->consulttypeid(), "1883");
    EXPECT_TRUE(beijing.isNull()) << "the previous province screen goes";
    ASSERT_TRUE(choose_and_wait("北京", 4));
    EXPECT_EQ(asked("consult.php"),
              (std::vector<std::string>{"main typeid=189", "content typeid=1831", "content typeid=1883", "content typeid=1831"}));
    // The strip stays above whatever column is shown.
    EXPECT_GT(home()->children().indexOf(home()->strip()), home()->children().indexOf(home()->columnScreen(Column::Province)));
}

TEST_F(NewsHome, TheEditorChangesTheStripButNotTheRecommendedColumns) {
    launch();
    const std::string openUrl = home()->openUrl();
    emit home()->strip()->editRequested();
    auto* editor = qobject_cast<ColumnEditorScreen*>(app->navigationStack()->topScreen());
    ASSERT_TRUE(editor);
    // 天津 from the other columns to the top of the subscribed ones: it lands below 头条.
    ASSERT_TRUE(editor->moveRow(1, 0, 0, 0));
    EXPECT_EQ(home()->names().mid(0, 2), (QStringList{"头条", "天津"}));
    EXPECT_EQ(home()->strip()->columns(), home()->names());
    EXPECT_EQ(home()->openUrl(), openUrl);

    // The column on screen unsubscribed: the strip and the screen both go back to 头条.
    auto shownAt = [&](QPoint p) { return home()->childAt(p); };
    const QPoint middle(160, 200);
    home()->chooseColumn(home()->names().indexOf("时政"));
    ASSERT_TRUE(home()->columnScreen(Column::CurrentAffairs));
    ASSERT_TRUE(home()->columnScreen(Column::CurrentAffairs)->isAncestorOf(shownAt(middle)));
    ASSERT_TRUE(editor->moveRow(0, static_cast<int>(home()->names().indexOf("时政")), 1, 0));
    EXPECT_EQ(home()->strip()->selectedIndex(), 0);
    EXPECT_TRUE(home()->listView()->isAncestorOf(shownAt(middle)));

    // After a restart the strip and the recommended list both follow the files.
    relaunch();
    EXPECT_EQ(home()->names().mid(0, 2), (QStringList{"头条", "天津"}));
    EXPECT_NE(home()->openUrl().find("typeid[]=1839&"), std::string::npos);
}

TEST_F(NewsHome, RowsAndSliderPicturesOpenTheirArticleAndDragsOpenNothing) {
    launch();
    ASSERT_TRUE(qltest::runUntil([&] {
        return home()->recommendedNews().size() == 10 && home()->headlineNews().size() == 3;
    }, 10000));
    auto* stack = app->navigationStack();
    auto opened = [&]() { return qobject_cast<ArticleScreen*>(stack->topScreen()); };

    // A drag up the list, from the slider as from a row, scrolls it and opens nothing.
    ListView* homeList = home()->listView();
    for (const int from : {80, 400}) {
        homeList->scrollToTop();
        qltest::drag(homeList->viewport(), QPoint(160, from), QPoint(160, from - 80));
        ASSERT_TRUE(qltest::runUntil([&] { return DragScrolling::scrollerOf(homeList)->state() == QScroller::Inactive; }));
        EXPECT_GT(homeList->verticalScrollBar()->value(), 40) << from;
        EXPECT_FALSE(opened()) << from;
    }
    // A sideways drag on the slider turns its page and leaves the list where it is.
    homeList->scrollToTop();
    auto* paged = qobject_cast<NewsSliderCell*>(homeList->indexWidget(home()->model()->index(0)));
    ASSERT_TRUE(paged);
    qltest::drag(homeList->viewport(), QPoint(260, 60), QPoint(60, 60));
    EXPECT_EQ(paged->current(), 1);
    EXPECT_EQ(homeList->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(opened());

    // A news row opens under the article's own column, with its absolute date.
    const auto& item = home()->recommendedNews()[1];
    QListView* list = home()->listView();
    list->scrollTo(home()->model()->index(2));
    const QPoint row = list->visualRect(home()->model()->index(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->consultid().toStdString(), ql::textOf(item.classId));
    EXPECT_EQ(opened()->consulttypeid().toStdString(), ql::textOf(item.classImg));
    EXPECT_EQ(opened()->consulttitle().toStdString(), ql::textOf(item.classTitle));
    EXPECT_EQ(opened()->consulttime().toStdString(), item.absoluteTime());
    stack->pop(false);

    // A tap on the slider's second picture opens that headline under the headline column.
    auto* slider = qobject_cast<NewsSliderCell*>(list->indexWidget(home()->model()->index(0)));
    ASSERT_TRUE(slider);
    slider->setOffset(NewsSliderCell::kWidth);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->consultid().toStdString(), ql::textOf(home()->headlineNews()[1].classId));
    EXPECT_EQ(opened()->consulttypeid(), "2000");
}

TEST_F(NewsHome, OpenLessonsShowAsTheyArriveAtEveryStartAndOnlyThoseWithAVideoOpen) {
    // The lessons come last, after the news has been laid out: at a first start and at a start
    // that shows the stored news at once.
    qltest::controlPost(host(), "/control/faults",
                        {{"host", "content"}, {"path", "/API/qlmobile/openclass_list_1.php"}, {"delayMs", 1500}});
    for (int start = 0; start < 2; ++start) {
        start == 0 ? launch() : relaunch();
        ASSERT_TRUE(qltest::runUntil([&] { return home()->headlineNews().size() == 3; }, 10000));
        if (start == 0) EXPECT_TRUE(home()->model()->lessons().empty()) << "the delay works: news first";
        ASSERT_TRUE(qltest::runUntil([&] { return home()->model()->lessons().size() == 2; }, 10000)) << start;
        EXPECT_EQ(home()->teaserLessons().size(), 2u);
    }
    clearAsked();
    ql::Lesson none, video;
    none.classTitle = "申论写作专题", none.classUrl = "";
    video.classTitle = "行测速算", video.classUrl = "http://" + ql::Endpoints::hostName(ql::Host::Video) + "/a.mp4";
    home()->getArrayClass({none, video});
    ASSERT_EQ(ql::textOf(home()->model()->lessons().at(0).classTitle), "申论写作专题");
    EXPECT_EQ(home()->headlineNews().size(), 3u) << "the slider keeps its headlines";

    std::vector<std::string> opened;
    home()->openLesson = [&](const ql::Lesson& l) { opened.push_back(ql::textOf(l.classTitle)); };
    home()->openLessonAt(0);
    ASSERT_TRUE(OverlayNotice::visible(home()));
    EXPECT_EQ(OverlayNotice::visible(home())->text(), "该视频还没有数据!");
    home()->openLessonAt(1);
    EXPECT_EQ(opened, std::vector<std::string>{"行测速算"});
}

}  // namespace
