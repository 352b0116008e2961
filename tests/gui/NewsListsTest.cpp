// The column lists over the news home, against qinglan-service, offscreen: paging and refresh,
// the stored first page shown first, the empty province and the failures.

#include "GuiGestures.h"
#include "GuiWait.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "api/ApiRequest.h"
#include "api/Endpoints.h"
#include "kit/ListFooter.h"
#include "kit/DragScrolling.h"
#include "kit/ListView.h"
#include "kit/OfflineMarker.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PullToRefresh.h"
#include "kit/ReloadButton.h"
#include "kit/QtMainQueue.h"
#include "news/ColumnNewsScreen.h"
#include "news/NewsRow.h"
#include "news/ProvinceNewsScreen.h"
#include "platform/SandboxPaths.h"

#include <QScrollBar>
#include <QScroller>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

using namespace qlgui;

namespace {

struct Asked {
    std::string host, params;
    bool operator==(const Asked&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Asked& a) { return os << a.host << ":" << a.params; }

class NewsLists : public qltest::ClientTest<QtMainQueue> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        home = new Screen;
        stack = std::make_unique<NavigationStack>(home);
        stack->resize(Style::kScreenWidth, Style::kScreenHeight);
        stack->show();
    }
    void TearDown() override {
        stack.reset();
        qltest::flushDeletes();
        ClientTest::TearDown();
    }
    void control(const std::string& path, const nlohmann::json& body) {
        ASSERT_EQ(qltest::controlPost(mainHost(), path, body).response.status, 200);
    }
    // A column list over the home screen, as the news home places it.
    template <typename List>
    List* open(const QString& typeId) {
        auto* list = new List(home);
        list->setConsulttypeid(typeId);
        list->move(0, 40);
        list->show();
        return list;
    }
    std::vector<Asked> asked() {
        std::vector<Asked> out;
        const auto log = qltest::controlGet(mainHost(), "/control/records?kind=api");
        for (const auto& entry : log["records"]) {
            const auto& r = entry["data"];
            if (r["file"] == "consult.php") out.push_back({r["host"].get<std::string>(), r["params"].get<std::string>()});
        }
        return out;
    }
    static std::vector<std::string> ids(const NewsListScreen* list) {
        std::vector<std::string> out;
        for (const auto& r : list->records()) out.push_back(ql::textOf(r.classId));
        return out;
    }
    static bool settled(const NewsListScreen* list) { return !list->isLoading(); }
    static void showLastRow(NewsListScreen* list) {
        list->listView()->scrollToBottom();
        auto* bar = list->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

    Screen* home = nullptr;
    std::unique_ptr<NavigationStack> stack;
};

}  // namespace

TEST_F(NewsLists, PagesGrowTheParametersAndARefreshStartsAgain) {
    control("/control/news", {{"pageSize", 10}});
    auto* list = open<ColumnNewsScreen>("1826");
    ASSERT_TRUE(qltest::runUntil([&] { return list->records().size() == 10 && settled(list); }, 10000));
    // Ten rows overflow the list: nothing more is asked until the last row shows, not even once
    // the loop has run what the rows set off.
    ASSERT_TRUE(qltest::runPending());
    EXPECT_TRUE(settled(list));
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_EQ(list->page(), 2);

    showLastRow(list);
    ASSERT_TRUE(qltest::runUntil([&] { return list->records().size() == 20 && settled(list); }, 10000));
    showLastRow(list);
    ASSERT_TRUE(qltest::runUntil([&] { return list->records().size() == 22 && settled(list); }, 10000));
    // The last page said there is no other: the footer goes, nothing is asked.
    showLastRow(list);
    ASSERT_TRUE(qltest::runPending());
    EXPECT_TRUE(settled(list));
    EXPECT_FALSE(list->footer()->isLoading());
    EXPECT_EQ(list->page(), 1);
    EXPECT_EQ(asked(), (std::vector<Asked>{{"main", "typeid=1826"},
                                           {"main", "typeid=1826&page=2"},
                                           {"main", "typeid=1826&page=2&page=3"}}));
    const auto all = ids(list);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 22u);

    list->listView()->scrollToTop();
    list->pullToRefresh()->simulatePull(52);
    EXPECT_EQ(list->pullToRefresh()->statusText(), "释放刷新数据");
    list->pullToRefresh()->simulateRelease();
    EXPECT_EQ(list->pullToRefresh()->statusText(), "加载中..");
    ASSERT_TRUE(qltest::runUntil([&] { return asked().size() == 4 && settled(list); }, 6000));
    // The first page again, once, with the paging started over.
    EXPECT_EQ(asked().back(), (Asked{"content", "typeid=1826"}));
    EXPECT_EQ(ids(list), std::vector<std::string>(all.begin(), all.begin() + 10));
    EXPECT_EQ(list->openUrl(), "typeid=1826&page=2");
    EXPECT_EQ(list->pullToRefresh()->state(), PullToRefresh::State::Idle);

    // A row opens its article on the stack of the screen around the list.
    const QRect first = list->listView()->visualRect(list->listView()->model()->index(0, 0));
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_NE(stack->topScreen(), home);
}

TEST_F(NewsLists, AStoredFirstPageShowsFirstAndGivesWayToTheFreshOne) {
    auto* first = open<ColumnNewsScreen>("189");
    ASSERT_TRUE(qltest::runUntil([&] { return first->records().size() == 10 && settled(first); }, 10000));
    const auto stored = ids(first);
    delete first;

    // The fresh page is shorter and late, so the two can be told apart.
    control("/control/news", {{"pageSize", 7}});
    control("/control/faults", {{"host", "main"}, {"path", "/API/qlmobile/consult.php"}, {"delayMs", 800}});
    auto* list = open<ColumnNewsScreen>("189");
    EXPECT_EQ(ids(list), stored);
    EXPECT_TRUE(list->isLoading());
    ASSERT_TRUE(qltest::runUntil([&] { return settled(list); }, 10000));
    EXPECT_EQ(list->records().size(), 7u);
    EXPECT_EQ(asked().back(), (Asked{"main", "typeid=189"}));
    EXPECT_FALSE(list->showsStored());
    EXPECT_EQ(list->openUrl(), "typeid=189&page=2");
    const auto fresh = ids(list);
    delete list;

    // Without the service the rows stored last still show, and the failed update says so.
    service.stop();
    list = open<ColumnNewsScreen>("189");
    ASSERT_TRUE(qltest::runUntil([&] { return settled(list); }, 10000));
    EXPECT_EQ(ids(list), fresh);
    ASSERT_TRUE(OverlayNotice::visible(list));
    EXPECT_EQ(OverlayNotice::visible(list)->text(), OfflineMarker::kKeptText);
    EXPECT_TRUE(list->showsStored()) << "the stored rows are marked as such";
}

// A column the offline download fetched (from the content host) opens from storage at once with
// the service hung, marked once the fresh page is late, and a fresh page takes the mark away.
TEST_F(NewsLists, AColumnFetchedAheadOpensAtOnceOnAHungServiceAndIsMarked) {
    // As the offline download stores it.
    ASSERT_FALSE(ql::httpLoadSync(ql::ApiRequest::requestFor(ql::Endpoints::apiUrl(ql::Host::Content, "consult.php", "typeid=1826"))).error);
    control("/control/faults", {{"host", "main"}, {"path", "/API/qlmobile/consult.php"}, {"delayMs", 1500}});
    auto* list = open<ColumnNewsScreen>("1826");
    EXPECT_FALSE(list->records().empty()) << "shown before any turn of the loop";
    EXPECT_TRUE(list->showsStored());
    EXPECT_FALSE(list->offlineMarker()->isVisible()) << "not marked while the fresh page may still come in a moment";
    ASSERT_TRUE(qltest::runUntil([&] { return list->offlineMarker()->isVisible(); }, 3000));
    EXPECT_TRUE(list->offlineMarker()->text().startsWith("离线内容 · 更新于 "));
    ASSERT_TRUE(qltest::runUntil([&] { return settled(list); }, 10000));
    EXPECT_FALSE(list->showsStored());
    EXPECT_FALSE(list->offlineMarker()->isVisible());
    EXPECT_EQ(asked().back(), (Asked{"main", "typeid=1826"}));
}

TEST_F(NewsLists, ProvinceListsEmptyOrFailing) {
    struct Case {
        const char* typeId;
        nlohmann::json fault;  // null: none
        const char* label;     // the empty label, or null
        const char* notice;    // the overlay, or null
    };
    const std::vector<Case> cases = {
        {"1831", nullptr, nullptr, nullptr},
        {"99999", nullptr, "该课程还没有课件", nullptr},
        {"1832", {{"host", "content"}, {"dropAfterBytes", 0}}, nullptr, "数据更新异常"},
    };
    for (const auto& c : cases) {
        control("/control/reset", nlohmann::json::object());
        if (!c.fault.is_null()) control("/control/faults", c.fault);
        auto* list = open<ProvinceNewsScreen>(c.typeId);
        EXPECT_EQ(list->pageName(), QString("省市id") + c.typeId);
        ASSERT_TRUE(qltest::runUntil([&] { return settled(list); }, 10000)) << c.typeId;
        if (c.fault.is_null()) {
            EXPECT_EQ(asked(), (std::vector<Asked>{{"content", std::string("typeid=") + c.typeId}}));
        }
        EXPECT_EQ(list->emptyLabel() ? list->emptyLabel()->text().toStdString() : "", c.label ? c.label : "");
        auto* notice = OverlayNotice::visible(list);
        EXPECT_EQ(notice ? notice->text().toStdString() : "", c.notice ? c.notice : "");
        EXPECT_EQ(list->listView()->reloadButton() != nullptr, c.notice != nullptr) << "a failure with no rows offers a reload";
        EXPECT_EQ(list->records().empty(), c.label || c.notice) << c.typeId;
        delete list;
    }
}

TEST_F(NewsLists, DragsScrollOnlyTapsOpenAndTheHomeNeverShowsThrough) {
    // The home behind the lists is red, to see whether any of it shows through them.
    home->setAutoFillBackground(true);
    QPalette red = home->palette();
    red.setColor(QPalette::Window, Qt::red);
    home->setPalette(red);
    control("/control/news", {{"pageSize", 10}});
    auto drawnAt = [&](NewsListScreen* list, QPoint inList) {
        return home->grab().toImage().pixelColor(list->listView()->mapTo(home, inList));
    };
    for (const bool province : {false, true}) {
        NewsListScreen* list = province ? static_cast<NewsListScreen*>(open<ProvinceNewsScreen>("1831"))
                                        : open<ColumnNewsScreen>("1826");
        ASSERT_TRUE(qltest::runUntil([&] { return !list->records().empty() && settled(list); }, 10000));
        // A province has a few notices only: a shorter screen cannot show them all.
        list->resize(Style::kScreenWidth, 250);
        ListView* view = list->listView();
        const QScrollBar* bar = view->verticalScrollBar();
        ASSERT_TRUE(qltest::runUntil([&] { return bar->maximum() > 50; })) << list->records().size();
        qltest::drag(view->viewport(), QPoint(160, 230), QPoint(160, 30));
        ASSERT_TRUE(qltest::runUntil([&] { return DragScrolling::scrollerOf(view)->state() == QScroller::Inactive; }));
        EXPECT_GE(bar->value(), std::min(150, bar->maximum())) << province;
        EXPECT_GT(bar->value(), 0) << province;
        EXPECT_EQ(stack->topScreen(), home) << "a drag opens nothing";

        // The refresh header and the loading footer show the list, not the home.
        view->scrollToTop();
        list->pullToRefresh()->simulatePull(40);
        EXPECT_NE(drawnAt(list, QPoint(300, 10)), QColor(Qt::red)) << province;
        list->pullToRefresh()->simulatePull(0);
        view->setFooterLoading(true);
        EXPECT_NE(drawnAt(list, QPoint(10, view->height() - 10)), QColor(Qt::red)) << province;
        view->setFooterLoading(false);

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        EXPECT_NE(stack->topScreen(), home) << "a tap opens the article";
        stack->pop(false);
        delete list;
    }
}

TEST(NewsRowTest, AnOldDateFitsTheNarrowestTimeField) {
    ql::NewsItem old;
    old.classTimeLength = "1603181340";  // 2020-10-20
    NewsListModel model;
    model.setRecords({old});
    const QString shown = model.index(0).data(NewsRow::TimeRole).toString();
    EXPECT_TRUE(shown.startsWith("2020-10-")) << shown.toStdString();
    EXPECT_LE(QFontMetrics(Style::font(14)).horizontalAdvance(shown), 130);
}

TEST(NewsRowTest, AOneLineTitleKeepsToTheTopLine) {
    const QString shortTitle = QStringLiteral("国考报名");
    const QString longTitle = QStringLiteral("2026年国家公务员考试报名人数突破三百万，热门岗位竞争比例创新高");
    EXPECT_EQ(NewsRow::titleText(shortTitle, 280), shortTitle + "\n ");
    EXPECT_EQ(NewsRow::titleText(longTitle, 280), longTitle);
}

// A refresh that brings nothing readable (a server error, an error page, a dropped connection)
// says so, keeps the rows and the paging, and leaves 最后更新 as it was; a good one moves it.
TEST_F(NewsLists, AFailedRefreshSaysSoAndKeepsTheRowsAndTheTime) {
    auto* list = open<ColumnNewsScreen>("1826");
    ASSERT_TRUE(qltest::runUntil([&] { return list->records().size() == 10 && settled(list); }, 10000));
    const auto rows = ids(list);
    const QString updatedText = list->pullToRefresh()->lastUpdatedText();
    const QDateTime updated = list->pullToRefresh()->lastUpdated();
    auto refresh = [&] {
        if (auto* notice = OverlayNotice::visible(list)) notice->close();
        list->listView()->scrollToTop();
        list->pullToRefresh()->simulatePull(52);
        list->pullToRefresh()->simulateRelease();
        return qltest::runUntil([&] { return list->pullToRefresh()->state() == PullToRefresh::State::Idle; }, 8000);
    };
    for (const nlohmann::json& fault : {nlohmann::json{{"status500", true}}, nlohmann::json{{"garbage", true}},
                                        nlohmann::json{{"dropAfterBytes", 0}}}) {
        SCOPED_TRACE(fault.dump());
        control("/control/reset", nlohmann::json::object());
        nlohmann::json f = fault;
        f["host"] = "content";
        f["path"] = "/API/qlmobile/consult.php";
        control("/control/faults", f);
        ASSERT_TRUE(refresh());
        auto* notice = OverlayNotice::visible(list);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), QString::fromUtf8(PullToRefresh::kFailedText));
        EXPECT_EQ(ids(list), rows);
        EXPECT_EQ(list->openUrl(), "typeid=1826&page=2") << "the paging stays where the rows are";
        EXPECT_EQ(list->pullToRefresh()->lastUpdated(), updated);
        EXPECT_EQ(list->pullToRefresh()->lastUpdatedText(), updatedText);
    }

    control("/control/reset", nlohmann::json::object());
    ASSERT_TRUE(refresh());
    EXPECT_FALSE(OverlayNotice::visible(list));
    EXPECT_NE(list->pullToRefresh()->lastUpdated(), updated);
    EXPECT_EQ(list->records().size(), 10u);
}
