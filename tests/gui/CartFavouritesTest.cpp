// The cart and the favourites over the stored lists: rows, total, delete by a row's course,
// checkout, and the favourites' pull to refresh.

#include "AppTest.h"
#include "kit/AmountBar.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/PullToRefresh.h"
#include "mall/CartScreen.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/CourseEntry.h"
#include "mall/FavouritesScreen.h"
#include "mall/StoredCourseRow.h"
#include "mall/StoredCourses.h"
#include "orders/OrderFormScreen.h"
#include "platform/Preferences.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qlgui;
using nlohmann::json;
using qltest::runUntil;

namespace {

// Builds one stored cart or favourites element as JSON: the price stays text, so "199.50" and
// "1e30" reach the screens unparsed. The teacher is HTML, which the row's teacher line later shows
// as "林书恒：行测名师" without the tags.
json entry(const std::string& number, const std::string& price) {
    ql::CourseDetails d;
    d.NetclassId = number;
    d.Title = "课程" + number;
    d.ActualPrice = price;
    d.teacher = "<p><strong>林书恒</strong>：行测名师</p>";
    return ql::CourseEntry::make(d);
}

// Reduces courses to their numbers in the order given, so tests can compare both the content and
// the order of the rows.
std::vector<std::string> numbers(const std::vector<ql::CourseDetails>& courses) {
    std::vector<std::string> out;
    for (const auto& c : courses) out.push_back(ql::textOf(c.NetclassId));
    return out;
}

class CartFavouritesTest : public qltest::AppTest {
protected:
    NavigationStack* stack() { return app->navigationStack(); }
    template <typename S>
    S* push() {
        auto* screen = new S();
        stack()->push(screen, false);
        return screen;
    }
    // The same store the cart and favourites screens read: "myCart" and "myFav" are the keys set
    // and checked below.
    ql::Preferences& prefs() { return ql::Preferences::standard(); }
};

}  // namespace

TEST_F(CartFavouritesTest, CartRowsTotalAndDeleteByTheRowsCourse) {
    // An element that is not an entry sits between the rows: deleting the second row takes
    // course 2, not the element at position 1.
    prefs().setObject("myCart", json{entry("1", "100"), "stray", entry("2", "199.50"), entry("3", "80")});
    auto* cart = push<CartScreen>();
    EXPECT_EQ(cart->title(), "购物车");
    EXPECT_EQ(numbers(cart->courses()), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_TRUE(cart->checkoutBar());
    // 100 + 199.50 + 80 = 379.50, shown as "￥379", without the fraction.
    EXPECT_EQ(cart->checkoutBar()->amount(), "￥379");
    EXPECT_EQ(cart->checkoutBar()->actionButton()->text(), "去结算");
    EXPECT_EQ(cart->checkoutBar()->geometry(), QRect(0, cart->height() - 55, cart->width(), 55));
    EXPECT_EQ(cart->rightItem(), cart->editButton());
    EXPECT_EQ(StoredCourseRow::priceText(cart->courses()[1]), "价格：￥199.50");
    EXPECT_EQ(StoredCourseRow::teacherLine(cart->courses()[1]), "林书恒：行测名师");

    // Edit mode: the button turns to done; the row's delete button deletes.
    cart->editButton()->click();
    EXPECT_EQ(cart->editButton()->normalPicture(), "Done_nomal.png");
    // Display row 1 is course 2; the stray element holds no row, so the delete must map the row
    // back to its course rather than to stored position 1.
    cart->listView()->revealRowAction(1);
    ASSERT_TRUE(cart->listView()->rowActionButton());
    EXPECT_EQ(cart->listView()->rowActionButton()->text(), "删除");
    cart->listView()->rowActionButton()->click();
    EXPECT_EQ(numbers(cart->courses()), (std::vector<std::string>{"1", "3"}));
    // The stray element survives in the store; only course 2's entry leaves it. The new total is
    // 100 + 80 = 180.
    EXPECT_EQ(*prefs().objectForKey("myCart"), (json{entry("1", "100"), "stray", entry("3", "80")}));
    EXPECT_EQ(cart->checkoutBar()->amount(), "￥180");

    // The last ones: the empty text, and the checkout bar goes.
    cart->deleteRow(0);
    // Each delete at row 0 takes the current first row: first course 1, then course 3.
    cart->deleteRow(0);
    EXPECT_FALSE(cart->checkoutBar());
    ASSERT_TRUE(cart->emptyLabel());
    EXPECT_EQ(cart->emptyLabel()->text(), "您当前的购物车为空");
    // With the bar gone, the list takes the whole screen instead of stopping 55 points short.
    EXPECT_EQ(cart->listView()->geometry(), cart->rect());
}

TEST_F(CartFavouritesTest, CartFollowsTheStoreAndChecksOutInCartOrder) {
    auto* cart = push<CartScreen>();
    EXPECT_FALSE(cart->editButton()) << "no edit button for a cart empty when opened";
    EXPECT_FALSE(cart->checkoutBar());

    // Coming back into view reads the cart again.
    prefs().setObject("myCart", json{entry("10001", "1280"), entry("10014", "2980"), entry("10002", "680")});
    // Pushing and popping another screen brings the cart back into view, which is what makes it
    // read "myCart" again. 1280 + 2980 + 680 = 4940.
    stack()->push(new CourseDetailsScreen("10001"), false);
    stack()->pop(false);
    ASSERT_EQ(cart->courses().size(), 3u);
    ASSERT_TRUE(cart->checkoutBar());
    EXPECT_EQ(cart->checkoutBar()->amount(), "￥4940");

    cart->checkoutBar()->actionButton()->click();
    // Checkout pushes an order form whose draft holds the cart's courses in cart order, each with
    // its stored price.
    auto* form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
    ASSERT_TRUE(form);
    EXPECT_EQ(numbers(form->draft().courses), (std::vector<std::string>{"10001", "10014", "10002"}));
    EXPECT_EQ(ql::textOf(form->draft().courses[0].ActualPrice), "1280");
    stack()->pop(false);

    // A price edited by hand past belief: the total is not told, rather than made up.
    prefs().setObject("myCart", json{entry("10001", "1e30"), entry("10014", "2980"), entry("10002", "680")});
    stack()->push(new CourseDetailsScreen("10001"), false);
    stack()->pop(false);
    // With one price stored as "1e30", the bar shows "￥--" instead of a sum.
    EXPECT_EQ(cart->checkoutBar()->amount(), "￥--");

    // A row opens its course.
    cart->openCourseAt(1);
    auto* details = qobject_cast<CourseDetailsScreen*>(stack()->topScreen());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->netclassId(), "10014");
}

TEST_F(CartFavouritesTest, FavouritesRefreshReloadsTheRowsAndDeleteRemovesTheCourse) {
    prefs().setObject("myFav", json{entry("10001", "1280"), entry("10014", "2980")});
    auto* favourites = push<FavouritesScreen>();
    EXPECT_EQ(favourites->title(), "我的收藏");
    ASSERT_EQ(favourites->courses().size(), 2u);
    ASSERT_TRUE(favourites->editButton());

    // Changed under the screen: a pull, and two seconds later the rows follow.
    ql::StoredCourses::favourites().remove("10001");
    PullToRefresh* pull = favourites->pullToRefresh();
    EXPECT_EQ(pull->options().threshold, 52);
    // 30 is below the 52 threshold, giving the "pull to refresh" text; reaching 52 switches to the
    // "release" text.
    pull->simulatePull(30);
    EXPECT_EQ(pull->statusText(), "下拉可以刷新");
    pull->simulatePull(52);
    EXPECT_EQ(pull->statusText(), "释放刷新数据");
    pull->simulateRelease();
    EXPECT_EQ(pull->statusText(), "加载中..");
    // Right after release the rows are unchanged; the reload comes when the pull returns to Idle,
    // waited for up to four seconds.
    EXPECT_EQ(favourites->courses().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return pull->state() == PullToRefresh::State::Idle; }, 4000));
    EXPECT_EQ(numbers(favourites->courses()), (std::vector<std::string>{"10014"}));

    favourites->listView()->revealRowAction(0);
    favourites->listView()->rowActionButton()->click();
    EXPECT_TRUE(favourites->courses().empty());
    // Deleting the last favourite writes an empty array, not a missing key.
    EXPECT_EQ(*prefs().objectForKey("myFav"), json::array());
    ASSERT_TRUE(favourites->emptyLabel());
    EXPECT_EQ(favourites->emptyLabel()->text(), "您的收藏夹为空");
}

TEST_F(CartFavouritesTest, AFavouriteRemovedOnItsDetailsIsGoneWhenTheListComesBack) {
    prefs().setObject("myFav", json{entry("10001", "1280")});
    auto* favourites = push<FavouritesScreen>();
    favourites->openCourseAt(0);
    auto* details = qobject_cast<CourseDetailsScreen*>(stack()->topScreen());
    ASSERT_TRUE(details);
    // The details screen loads its course over the network; the favourite button exists only after
    // that, so the wait is up to ten seconds. "collection.png" marks a course already favoured.
    ASSERT_TRUE(runUntil([&] { return details->favouriteButton() != nullptr; }, 10000));
    EXPECT_EQ(details->favouriteButton()->normalPicture(), "collection.png");
    details->toggleFavourite();
    stack()->pop(false);
    // Popping the details brings the list back into view, where it rereads "myFav" and now shows
    // the empty label.
    EXPECT_TRUE(favourites->courses().empty());
    EXPECT_TRUE(favourites->emptyLabel());
}
