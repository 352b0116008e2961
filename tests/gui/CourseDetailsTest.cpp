// The course details against qinglan-service: prices, pages, the favourite button, the cart's
// three outcomes, buy now, the hotline, the login gates, and an answer without a record.

#include "AppTest.h"
#include "FollowedLink.h"
#include "GuiGestures.h"
#include "ServiceControl.h"
#include "account/LoginScreen.h"
#include "app/MainFrame.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/ReloadButton.h"
#include "kit/SegmentedControl.h"
#include "kit/StarRating.h"
#include "kit/StruckThroughLabel.h"
#include "kit/Style.h"
#include "kit/UrlOpener.h"
#include "kit/WebView.h"
#include "mall/CartScreen.h"
#include "mall/CourseDetailsHeader.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseRating.h"
#include "mall/StoredCourses.h"
#include "orders/OrderFormScreen.h"
#include "platform/Preferences.h"

#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <QUrl>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::runUntil;

namespace {

class CourseDetailsTest : public qltest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // URLs are recorded instead of leaving the app. The handler captures the fixture, so
        // TearDown clears it before the fixture is destroyed.
        UrlOpener::setHandler([this](const QString& url) { opened << url; });
    }
    void TearDown() override {
        UrlOpener::setHandler({});
        AppTest::TearDown();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    // A stored "userid" is what lets cart and buy actions through; without it they present the
    // login screen, as the gate test shows.
    void logIn() { ql::Preferences::standard().setObject("userid", "kaoshi2026"); }
    // Opens a course's details and waits for its answer.
    CourseDetailsScreen* open(const QString& number) {
        auto* screen = new CourseDetailsScreen(number);
        stack()->push(screen, false);
        // Waits up to ten seconds for either a loaded course or the reload button. It returns the
        // screen in both cases, so callers check which one they got.
        runUntil([&] { return screen->course() || screen->reloadButton(); }, 10000);
        return screen;
    }
    // The alert's message, answered with `button`.
    QString answerAlert(int button) {
        Alert* alert = Alert::visible(window.get());
        // No alert gives an empty string, which then fails the comparison. Flushing deletes makes
        // sure the pressed alert is gone before the next `Alert::visible` call.
        if (!alert) return {};
        const QString message = alert->message();
        alert->press(button);
        qltest::flushDeletes();
        return message;
    }
    std::vector<std::string> cartNumbers() {
        std::vector<std::string> out;
        for (const auto& c : ql::StoredCourses::cart().courses()) out.push_back(ql::textOf(c.NetclassId));
        return out;
    }
    QStringList opened;
};

}  // namespace

TEST_F(CourseDetailsTest, PricesAndPagesOfADiscountedAndAnEvenlyPricedCourse) {
    auto* discounted = open("10001");
    ASSERT_TRUE(discounted->course());
    CourseDetailsHeader* header = discounted->header();
    EXPECT_EQ(header->numberLabel()->text(), "10001");
    EXPECT_EQ(header->titleLabel()->text(), "2026国考笔试全程班（行测+申论）");
    EXPECT_TRUE(header->lessonsLabel()->text().startsWith("课长：")) << header->lessonsLabel()->text().toStdString();
    // The trailing space is part of the struck text; the strike line must have a length, unlike
    // the evenly priced course below.
    EXPECT_EQ(header->struckPrice()->text(), "原价：￥1980 ");
    EXPECT_EQ(header->struckPrice()->pos(), QPoint(160, 91));
    EXPECT_GT(header->struckPrice()->strikeLine().length(), 0);
    EXPECT_EQ(header->priceLabel()->text(), "现价：￥1280");
    EXPECT_EQ(header->validityLabel()->text(), "有效期：365天");
    EXPECT_DOUBLE_EQ(header->stars()->rating(), ql::CourseRating::shipped());
    EXPECT_EQ(discounted->title(), "课程详情");

    // The features first, then the teacher and the services; links do not lead away.
    WebView* web = discounted->webView();
    // Chinese in the page is set in the app's own face, not in the CJK face the desktop's
    // default family happens to fall back to.
    EXPECT_EQ(QFontInfo(web->font()).family(), QFontInfo(Style::font(14)).family());
    EXPECT_EQ(discounted->pageSwitch()->selectedIndex(), 0);
    EXPECT_TRUE(web->html().contains("行测五大模块系统精讲"));
    EXPECT_EQ(web->baseUrl(), QUrl("http://" + QString::fromStdString(service.config().hosts.site) + "/"));
    // Segment 1 shows the teacher page; `showPage(2)` reaches the services page without a tap.
    QTest::mouseClick(discounted->pageSwitch(), Qt::LeftButton, {},
                      discounted->pageSwitch()->segmentRect(1).center());
    EXPECT_TRUE(web->html().contains("林书恒"));
    discounted->showPage(2);
    EXPECT_TRUE(web->html().contains("客服热线"));
    // A link to a page the main host serves: a view that lets links through, tapped after this
    // one, has loaded it by the time this one would have.
    const QString link = QStringLiteral("<p><a href='/qlnews/plus/view.php?aid=30001'>第一个链接，足够长，便于点击</a></p>");
    const QUrl mainHost("http://" + QString::fromStdString(service.config().hosts.main) + "/");
    web->loadHtml(link, mainHost);
    qltest::tapFirstLink(web);
    ASSERT_FALSE(qltest::followInPlainView(link, mainHost).isEmpty());
    // A view that follows links has loaded the target by now, yet this view still holds the same
    // HTML, so its tap did not navigate.
    EXPECT_EQ(web->html(), link);

    auto* even = open("10014");
    ASSERT_TRUE(even->course());
    // Without a discount there is no struck price, the strike line is null, and the label reads
    // "价格：" instead of "现价：".
    EXPECT_EQ(even->header()->struckPrice()->text(), "");
    EXPECT_TRUE(even->header()->struckPrice()->strikeLine().isNull());
    EXPECT_EQ(even->header()->priceLabel()->text(), "价格：￥2980");
}

TEST_F(CourseDetailsTest, NoRecordOffersARetryAndNothingActs) {
    // Logged in, so that the login gate is not what stops the actions on the missing course.
    logIn();
    auto* unknown = open("99999");
    ASSERT_TRUE(unknown->reloadButton());
    EXPECT_EQ(unknown->reloadButton()->text(), "课程详情请求失败，点击重新加载");
    EXPECT_FALSE(unknown->course());
    EXPECT_FALSE(unknown->favouriteButton());
    unknown->addToCart();
    unknown->buyNow();
    unknown->toggleFavourite();
    EXPECT_FALSE(ql::Preferences::standard().contains("myCart"));
    EXPECT_FALSE(ql::Preferences::standard().contains("myFav"));
    EXPECT_FALSE(Alert::visible(window.get()));
}

TEST_F(CourseDetailsTest, FavouriteButtonTogglesTheStoredFavourites) {
    ql::Preferences::standard().setObject("myFav", nlohmann::json::array({nlohmann::json{"10002", "其他"}}));
    auto* screen = open("10001");
    ASSERT_TRUE(screen->favouriteButton());
    EXPECT_EQ(screen->rightItem(), screen->favouriteButton());
    EXPECT_EQ(screen->favouriteButton()->normalPicture(), "nocollection.png");
    // The other favourite is stored first; adding and removing 10001 must give back exactly this
    // JSON.
    const auto before = ql::Preferences::standard().objectForKey("myFav");

    screen->favouriteButton()->click();
    EXPECT_EQ(takeNotice(), "收藏成功");
    EXPECT_EQ(screen->favouriteButton()->normalPicture(), "collection.png");
    EXPECT_TRUE(ql::StoredCourses::favourites().contains("10001"));
    screen->favouriteButton()->click();
    EXPECT_EQ(takeNotice(), "取消成功");
    EXPECT_EQ(screen->favouriteButton()->normalPicture(), "nocollection.png");
    EXPECT_EQ(ql::Preferences::standard().objectForKey("myFav"), before);
}

TEST_F(CourseDetailsTest, AddToCartNewLastAndDeeperAndOnToTheCart) {
    logIn();
    auto* a = open("10001");
    a->header()->cartButton()->click();
    EXPECT_EQ(answerAlert(1), "已加入购物车");
    a->addToCart();
    // 10001 is the course added last, so adding it again raises the "already in cart" alert.
    EXPECT_EQ(answerAlert(1), "已在购物车中");
    auto* b = open("10014");
    b->addToCart();
    EXPECT_EQ(answerAlert(1), "已加入购物车");
    stack()->pop(false);
    a->addToCart();
    EXPECT_FALSE(Alert::visible(window.get()));
    // 10014 now comes after 10001, so re-adding 10001 gives a passing notice and no alert; the
    // cart keeps one entry each.
    EXPECT_EQ(takeNotice(), "购物车中已存在");
    EXPECT_EQ(cartNumbers(), (std::vector<std::string>{"10001", "10014"}));

    // "去购物车" opens the cart.
    b = open("10014");
    b->addToCart();
    // Button 0 on the "already in cart" alert pushes the cart screen.
    EXPECT_EQ(answerAlert(0), "已在购物车中");
    auto* cart = qobject_cast<CartScreen*>(stack()->topScreen());
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->courses().size(), 2u);
}

TEST_F(CourseDetailsTest, CartAndBuyNowNeedALoginAndClearTheLoginStateButNotTheFavourites) {
    auto* screen = open("10001");
    for (auto act : {&CourseDetailsScreen::addToCart, &CourseDetailsScreen::buyNow}) {
        auto& prefs = ql::Preferences::standard();
        // The store is refilled on each pass, so both actions start from the same state.
        prefs.setObject("myCart", nlohmann::json::array({nlohmann::json{"10002"}}));
        prefs.setObject("myFav", nlohmann::json::array({nlohmann::json{"10003"}}));
        prefs.setObject("username", "secret");
        (screen->*act)();
        EXPECT_FALSE(prefs.contains("myCart"));
        EXPECT_EQ(prefs.objectForKey("myFav"), nlohmann::json::array({nlohmann::json{"10003"}}));  // kept without a login
        EXPECT_FALSE(prefs.contains("username"));
        ASSERT_TRUE(stack()->presented());
        EXPECT_TRUE(qobject_cast<LoginScreen*>(stack()->presented()->topScreen()));
        EXPECT_FALSE(Alert::visible(window.get()));
        // Dismissing the presented login stack returns the screen to where the next action expects
        // it.
        stack()->dismiss(false);
    }
}

TEST_F(CourseDetailsTest, BuyNowOrdersTheOneCourseAndTheHotlineDials) {
    logIn();
    auto* screen = open("10001");
    screen->buyNow();
    auto* form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->draft().courses.size(), 1u);
    EXPECT_EQ(ql::textOf(form->draft().courses[0].NetclassId), "10001");
    stack()->pop(false);

    screen->header()->buyButton()->click();
    form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->draft().courses.size(), 1u);
    EXPECT_EQ(ql::textOf(form->draft().courses[0].NetclassId), "10001");
    // The draft price is the current price, 1280, not the struck 1980.
    EXPECT_EQ(ql::textOf(form->draft().courses[0].ActualPrice), "1280");
    stack()->pop(false);

    screen->header()->callButton()->click();
    EXPECT_EQ(Alert::visible(window.get())->buttons(), QStringList({"否", "是"}));
    // Answering "否" (button 0) dials nothing. Only `callHotline` followed by "是" hands over the
    // number, digits only, as a tel: URL.
    EXPECT_EQ(answerAlert(0), "拨打免费咨询电话：400-806-2026 ?");
    EXPECT_TRUE(opened.isEmpty());
    screen->callHotline();
    answerAlert(1);
    EXPECT_EQ(opened, QStringList({"tel:4008062026"}));
    EXPECT_EQ(QUrl(opened.back()).toString(), opened.back());  // handed to the system as it is, no host made of the digits
}
