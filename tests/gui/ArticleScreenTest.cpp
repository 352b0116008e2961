// The article view against qinglan-service, offscreen: cached-first loading, the shown HTML and
// its pictures, the failure texts and the retry, refused links, sharing and reading downloaded
// articles without the main host.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <memory>

#include "FollowedLink.h"
#include "GuiGestures.h"
#include "GuiWait.h"
#include "ServiceControl.h"
#include "ClientTest.h"
#include "api/Endpoints.h"
#include "api/ResponseCache.h"
#include "kit/Alert.h"
#include "kit/DragScrolling.h"
#include "kit/ImageLoader.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/QtMainQueue.h"
#include "kit/SidewaysBlocks.h"
#include "kit/WaitingView.h"
#include "kit/WebView.h"
#include "news/ArticleScreen.h"
#include "platform/NetworkActivity.h"
#include "platform/SandboxPaths.h"

using namespace qlgui;

namespace {

// Article 30001 (a headline) carries a table, a picture that begins with its alt, red text and
// the page marker.
const QString kArticle = QStringLiteral("30001");
const QString kHeadlineType = QStringLiteral("2000");

class ArticleScreenTest : public qltest::SharedServiceTest<QtMainQueue> {
protected:
    void SetUp() override {
        SharedServiceTest::SetUp();
        ql::ResponseCache::clear();
        ImageLoader::clearMemory();
    }
    void TearDown() override {
        qltest::runUntil([] { return ImageLoader::pendingCount() == 0; }, 5000);
        SharedServiceTest::TearDown();
    }

    // The enciphered requests the service received since the last reset.
    static nlohmann::json apiLog() { return qltest::apiRequests(mainHost()); }

    // The screen as an opener leaves it: values set, then shown.
    static std::unique_ptr<ArticleScreen> open(const QString& id, const QString& type = kHeadlineType) {
        auto details = std::make_unique<ArticleScreen>();
        details->setConsultid(id);
        details->setConsulttypeid(type);
        details->setConsulttitle(QStringLiteral("标题"));
        details->show();
        details->viewWillAppear();
        return details;
    }
    static bool settled(const ArticleScreen& d) { return !d.records().empty() || d.failureLabel(); }
    static bool waitSettled(const ArticleScreen& d) { return qltest::runUntil([&] { return settled(d); }, 10000); }
};

TEST_F(ArticleScreenTest, ShowsTheArticleWithItsPicturesAndOpensAStoredOneWithoutARequest) {
    auto details = open(kArticle);
    EXPECT_TRUE(details->waitingView()->isVisible());
    ASSERT_TRUE(waitSettled(*details));
    EXPECT_EQ(apiLog(), nlohmann::json::array({{{"host", "main"},
                                                {"file", "consult_article_mobStyle.php"},
                                                {"params", "consultid=30001&typeid=2000"}}}));
    EXPECT_FALSE(details->waitingView()->isVisible());
    EXPECT_EQ(details->title(), " ");
    EXPECT_EQ(details->pageName(), "资讯详情");
    EXPECT_EQ(details->rightItem(), details->shareButton());
    EXPECT_EQ(details->shareButton()->normalPicture(), "share.png");
    EXPECT_EQ(details->shareButton()->size(), QSize(32, 31));
    EXPECT_EQ(ql::NetworkActivity::count(), 0);

    WebView* web = details->webView();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->geometry(), QRect(0, 0, 320, 508));
    const QString main = QString::fromStdString(mainHost());
    EXPECT_EQ(web->baseUrl(), QUrl("http://" + main + "/"));
    const QString html = details->shownHtml();
    EXPECT_TRUE(html.contains("<div style='overflow-x:auto;overflow-y:hidden;overflow-y:auto;width:306px;'> <table  border="));
    EXPECT_TRUE(html.contains("</table></div>"));
    EXPECT_TRUE(html.contains("<img class='image'  alt=\"国考报名流程\""));
    EXPECT_TRUE(html.contains("color:gray"));
    EXPECT_FALSE(html.contains("#ff0000"));
    EXPECT_FALSE(html.contains("#p#副标题#e#"));

    // The picture resolves against the main host, arrives through the response cache and is laid
    // into the page at the page's width.
    const QString picture = "http://" + main + "/uploads/news/guokao-liucheng.png";
    const qreal heightWithoutPicture = web->document()->size().height();
    ASSERT_TRUE(qltest::runUntil([&] { return web->pendingPictures() == 0; }, 10000));
    EXPECT_TRUE(ql::ResponseCache::entryForRequest(picture.toStdString()));
    const QPixmap laid = web->document()->resource(QTextDocument::ImageResource, QUrl(picture)).value<QPixmap>();
    EXPECT_GT(laid.width(), 1);
    EXPECT_LE(laid.deviceIndependentSize().width(), web->viewport()->width());
    EXPECT_GT(web->document()->size().height(), heightWithoutPicture + 100) << "the page was laid out again";

    // The page scrolls by dragging.
    qltest::drag(web->viewport(), QPoint(160, 450), QPoint(160, 150));
    ASSERT_TRUE(qltest::runUntil([&] { return DragScrolling::scrollerOf(web)->state() == QScroller::Inactive; }));
    EXPECT_GT(web->verticalScrollBar()->value(), 200);

    // Opened again: straight from the stored answer, before any event runs; the fresh copy is
    // asked for behind it and, being the same, leaves the page as it is.
    qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object());
    auto again = open(kArticle);
    EXPECT_EQ(again->records().size(), 1u);
    EXPECT_EQ(again->shownHtml(), html);
    ASSERT_TRUE(qltest::runUntil([&] { return apiLog().size() == 1; }, 10000));
    EXPECT_EQ(apiLog()[0]["file"], "consult_article_mobStyle.php");
    ASSERT_TRUE(qltest::runUntil([&] { return ql::NetworkActivity::count() == 0; }, 10000));
    EXPECT_EQ(again->shownHtml(), html);
}

TEST_F(ArticleScreenTest, TheHeadlineAndDateTappedStandAboveTheBody) {
    auto details = std::make_unique<ArticleScreen>();
    details->setConsultid(kArticle);
    details->setConsulttypeid(kHeadlineType);
    details->setConsulttitle(QStringLiteral("2027年国考<报名>流程 & 须知"));
    details->setConsulttime(QStringLiteral("2026年12月13日 09:41"));
    details->show();
    details->viewWillAppear();
    ASSERT_TRUE(waitSettled(*details));
    ASSERT_TRUE(details->webView());
    // Read as the page shows it: the title as text (never as markup), the date under it, the body
    // after both.
    const QStringList lines = details->webView()->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("2027年国考<报名>流程 & 须知"));
    EXPECT_EQ(lines[1], QStringLiteral("2026年12月13日 09:41"));
}

TEST_F(ArticleScreenTest, AMissingArticleSaysSoWithoutARetry) {
    auto details = open(QStringLiteral("99999"));
    ASSERT_TRUE(waitSettled(*details));
    ASSERT_TRUE(details->failureLabel());
    EXPECT_EQ(details->failureLabel()->text(), "数据请求失败，请稍后重试");
    EXPECT_EQ(details->failureLabel()->geometry(), QRect(35, 180, 240, 30));
    EXPECT_FALSE(details->reloadButton());
    EXPECT_FALSE(details->webView());
    EXPECT_FALSE(details->shareButton());
    EXPECT_FALSE(details->waitingView()->isVisible());
}

TEST_F(ArticleScreenTest, AStoredErrorPageIsNotTakenForTheArticle) {
    // An error page shows as an empty answer once, and is not stored.
    qltest::controlPost(mainHost(), "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/consult_article_mobStyle.php"}, {"status500", true}, {"once", true}});
    auto failed = open(kArticle);
    ASSERT_TRUE(waitSettled(*failed));
    ASSERT_TRUE(failed->failureLabel());
    EXPECT_EQ(failed->failureLabel()->text(), "数据请求失败，请稍后重试");
    const std::string url =
        ql::Endpoints::apiUrl(ql::Host::Main, "consult_article_mobStyle.php", ql::Endpoints::consultArticleParams("30001", "2000"));
    EXPECT_FALSE(ql::ResponseCache::entryForRequest(url));

    // One that an earlier version stored is not taken for the article: the article is asked for.
    ql::CacheEntry errorPage;
    errorPage.url = errorPage.response.url = url;
    errorPage.response.status = 500;
    errorPage.response.mimeType = "text/html";
    errorPage.response.body = "<html><body><h1>Internal Server Error</h1></body></html>";
    ASSERT_TRUE(ql::ResponseCache::storeEntry(errorPage));
    auto again = open(kArticle);
    ASSERT_TRUE(waitSettled(*again));
    EXPECT_EQ(again->records().size(), 1u);
}

TEST_F(ArticleScreenTest, AFailureOverAShownArticleOnlyFlashesANotice) {
    auto details = open(kArticle);
    ASSERT_TRUE(waitSettled(*details));
    const QString html = details->shownHtml();
    details->getDidFailWithError(ql::HttpError{ql::HttpError::Code::TimedOut, "timed out"});
    OverlayNotice* notice = OverlayNotice::visible(details.get());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "数据请求失败,请稍后重试");
    EXPECT_TRUE(notice->hasOrangeView());
    EXPECT_FALSE(details->failureLabel());
    EXPECT_FALSE(details->reloadButton());
    EXPECT_EQ(details->shownHtml(), html);
    EXPECT_TRUE(qltest::runUntil([&] { return !OverlayNotice::visible(details.get()); }, 3000));
}

TEST_F(ArticleScreenTest, AWideTableScrollsSidewaysInsideTheArticle) {
    // Two stored articles alike but for the numbers in their tables: eight long ones to a row do
    // not fit the screen, eight short ones do.
    auto store = [](const char* id, const QString& number) {
        QString row;
        for (int i = 0; i < 8; ++i) row += "<td>" + number + "</td>";
        const QString body = "<p>招录计划如下表所示，考生可左右拖动表格查看全部列。</p><table border=1><tr>" + row +
                             "</tr><tr>" + row + "</tr></table><p>以上数据以正式公告为准。</p>";
        qltest::storeAnswer(ql::Endpoints::apiUrl(ql::Host::Main, "consult_article_mobStyle.php",
                                                  ql::Endpoints::consultArticleParams(id, "2000")),
                            {{"consult_article", {{{"id", id}, {"title", "职位表"}, {"body", body.toStdString()},
                                                   {"pubdate", "1790000000"}, {"description", ""}}}}});
    };
    store("90001", QStringLiteral("1234567890"));
    store("90002", QStringLiteral("12"));
    auto wide = open(QStringLiteral("90001"));
    auto narrow = open(QStringLiteral("90002"));
    ASSERT_TRUE(wide->webView() && narrow->webView());
    WebView* web = wide->webView();

    // No number is broken over lines: the wide table is no taller than the narrow one.
    EXPECT_EQ(web->document()->size().height(), narrow->webView()->document()->size().height());

    // The table keeps its box's width and scrolls sideways in it, alone.
    SidewaysBlocks* blocks = web->sidewaysBlocks();
    ASSERT_EQ(blocks->count(), 1);
    const QRect table = blocks->rect(0);
    EXPECT_EQ(table.width(), 306);
    EXPECT_GT(blocks->contentWidth(0), 400);
    const QImage before = web->viewport()->grab().toImage();
    qltest::drag(web->viewport(), table.center() + QPoint(120, 0), table.center() - QPoint(120, 0));
    ASSERT_TRUE(qltest::runUntil([&] { return blocks->offset(0) > 150; }));
    EXPECT_EQ(web->verticalScrollBar()->value(), 0);
    const QImage after = web->viewport()->grab().toImage();
    const QRect above(0, 0, web->viewport()->width(), table.top());
    EXPECT_EQ(before.copy(above), after.copy(above)) << "the text above stays put";
    EXPECT_NE(before.copy(table), after.copy(table)) << "the table moved";
    EXPECT_EQ(narrow->webView()->sidewaysBlocks()->contentWidth(0), 306) << "a table that fits does not scroll";
}

// Clicks the first link of the page.
TEST_F(ArticleScreenTest, FollowedLinksAreRefusedInTheArticleAndFollowedElsewhere) {
    auto details = open(kArticle);
    ASSERT_TRUE(waitSettled(*details));
    const QString link = QStringLiteral("<p><a href='/qlnews/plus/view.php?aid=30001'>第一个链接，足够长，便于点击</a></p>");
    const QUrl base("http://" + QString::fromStdString(mainHost()) + "/");

    WebView* web = details->webView();
    web->loadHtml(link, base);
    qltest::tapFirstLink(web);

    // The same tap in a web view that lets links through loads the page; by then the article
    // view, tapped first, would have loaded it too.
    EXPECT_EQ(qltest::followInPlainView(link, base), QUrl(base.toString() + "qlnews/plus/view.php?aid=30001"));
    EXPECT_EQ(web->html(), link) << "the article view stays on its page";
}

TEST_F(ArticleScreenTest, FailedAnswersNeverReplaceAStoredPage) {
    const QUrl page("http://" + QString::fromStdString(mainHost()) + "/qlnews/plus/view.php?aid=30001");
    const auto stored = [&] {
        auto entry = ql::ResponseCache::entryForRequest(page.toString().toStdString());
        return entry ? entry->response.body : std::string();
    };
    WebView web;
    QSignalSpy failures(&web, &WebView::loadFailed);
    // Loads the page; true once it is shown or has failed.
    const auto load = [&] {
        web.loadHtml(QString(), QUrl());
        const qsizetype before = failures.count();
        web.loadUrl(page);
        return qltest::runUntil([&] { return failures.count() > before || !web.html().isEmpty(); }, 10000);
    };
    ASSERT_TRUE(load());
    ASSERT_TRUE(web.html().contains(QStringLiteral("计划招录3.96万人")));
    const std::string good = stored();
    ASSERT_FALSE(good.empty());

    for (const auto& c : qltest::failedAnswers()) {
        SCOPED_TRACE(c.what);
        nlohmann::json fault = c.fault;
        fault["host"] = "main";
        fault["path"] = "/qlnews/plus/view.php";
        fault["once"] = true;
        ASSERT_EQ(qltest::controlPost(mainHost(), "/control/faults", fault).response.status, 200);
        ASSERT_TRUE(load());
        EXPECT_FALSE(web.html().contains(QStringLiteral("计划招录3.96万人"))) << "the failed answer came";
        EXPECT_TRUE(stored() == good) << "now stored: " << stored().substr(0, 100);
    }
}

TEST_F(ArticleScreenTest, TheShareSheetHandsTheArticleToTheChosenService) {
    auto details = open(kArticle);
    ASSERT_TRUE(waitSettled(*details));
    std::vector<std::pair<ShareTarget, ArticleShare>> shared;
    details->shareHandler = [&](ShareTarget target, const ArticleShare& payload) { shared.emplace_back(target, payload); };

    for (int choice : {2, 0, 1}) {
        details->shareButton()->click();
        ActionSheet* sheet = ActionSheet::visible(details.get());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "");
        EXPECT_EQ(sheet->buttons(), QStringList({"QQ分享给好友", "新浪微博分享给好友", "取消"}));
        EXPECT_EQ(sheet->cancelIndex(), 2);
        sheet->press(choice);
        qltest::runUntil([&] { return !ActionSheet::visible(details.get()); });
    }
    ASSERT_EQ(shared.size(), 2u) << "cancel hands nothing over";
    EXPECT_EQ(shared[0].first, ShareTarget::QQ);
    EXPECT_EQ(shared[1].first, ShareTarget::Microblog);
    const ArticleShare& payload = shared[1].second;
    const QString link = "http://" + QString::fromStdString(mainHost()) + "/qlnews/plus/view.php?aid=30001";
    EXPECT_EQ(payload.title, "2026年度国考报名今日启动 计划招录3.96万人");
    EXPECT_EQ(payload.link, link);
    EXPECT_TRUE(payload.summary.startsWith("2026年度中央机关"));
    EXPECT_EQ(payload.microblogText, "分享青岚网校公考资讯：" + payload.title + link);
}

TEST_F(ArticleScreenTest, DownloadedArticlesOpenAtOnceAndWithoutTheMainHost) {
    // What the offline download stores: the content host's answer for the same parameters.
    const std::string params = ql::Endpoints::consultArticleParams("30001", "2000");
    ql::HttpRequestOptions fetch;
    fetch.url = ql::Endpoints::apiUrl(ql::Host::Content, "consult_article.php", params);
    ASSERT_EQ(ql::httpLoadSync(fetch).response.status, 200);

    // The downloaded copy shows at once, and the article view's own page is asked for behind it.
    {
        auto details = open(kArticle);
        EXPECT_EQ(details->records().size(), 1u);
        ASSERT_TRUE(qltest::runUntil([&] { return apiLog().size() == 2; }, 10000));
        EXPECT_EQ(apiLog()[1]["file"], "consult_article_mobStyle.php");
    }

    ql::AppConfig offline = service->config();
    offline.hosts.main = "127.0.0.1:1";  // nothing listens there
    ql::AppConfig::setCurrent(offline);
    qltest::controlPost(mainHost(), "/control/reset", nlohmann::json::object());

    auto details = open(kArticle);
    ASSERT_TRUE(waitSettled(*details));
    ASSERT_EQ(details->records().size(), 1u);
    EXPECT_TRUE(details->shownHtml().contains("width:306px;'> <table "));
    EXPECT_EQ(details->webView()->baseUrl(), QUrl("http://127.0.0.1:1/"));
    EXPECT_EQ(apiLog(), nlohmann::json::array());

    // Neither stored nor downloaded: the request goes out and its failure offers the retry.
    auto missing = open(QStringLiteral("30002"));
    ASSERT_TRUE(waitSettled(*missing));
    ASSERT_TRUE(missing->failureLabel());
    EXPECT_EQ(missing->failureLabel()->text(), "数据请求失败，点击重新加载");
    EXPECT_TRUE(missing->reloadButton());
}

}  // namespace
