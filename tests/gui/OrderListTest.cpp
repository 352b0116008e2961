// The order list and the order details against the service: the unpaid/paid switch and the
// strings it sends, the status buttons, a switch while an answer is on its way, the empty and
// failure states, and one order's details.

#include "AppTest.h"
#include "api/ResponseCache.h"
#include "ServiceControl.h"
#include "kit/AmountBar.h"
#include "kit/GroupedList.h"
#include "kit/ListFooter.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/ReloadButton.h"
#include "kit/SegmentedControl.h"
#include "mall/CourseDetailsScreen.h"
#include "orders/OrderDetailsScreen.h"
#include "api/ResponseCache.h"
#include "orders/OrderListScreen.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace qlgui;
using qltest::runUntil;

namespace {

class OrderListTest : public qltest::AppTest {
protected:
    NavigationStack* stack() { return app->navigationStack(); }
    std::string host() { return service.config().hosts.main; }
    OrderListScreen* openList() {
        auto* list = new OrderListScreen();
        stack()->push(list, false);
        runUntil([&] { return !list->isLoading(); }, 10000);
        return list;
    }
    void touchSwitch(OrderListScreen* list, int index) {
        QTest::mouseClick(list->kindSwitch(), Qt::LeftButton, {}, list->kindSwitch()->segmentRect(index).center());
    }
    static std::vector<std::string> numbers(const OrderListScreen* list) {
        std::vector<std::string> out;
        for (const auto& o : list->orders()) out.push_back(o.orderNumber);
        return out;
    }
};

}  // namespace

TEST_F(OrderListTest, TheSwitchChoosesTheListAndTheStatusGivesTheButton) {
    logInDemoAccount();
    OrderListScreen* list = openList();
    EXPECT_EQ(list->title(), "我的订单");
    EXPECT_EQ(list->pageName(), "订单列表");
    EXPECT_EQ(numbers(list), (std::vector<std::string>{"20251212000005", "20251210000004"}));
    ASSERT_TRUE(list->statusButton(0));
    EXPECT_EQ(list->statusButton(0)->normalPicture(), "Pay_go_on.png");  // 已查看
    EXPECT_EQ(list->list()->sections()[1].size(), 4u) << "the second order: number, two courses, time and amount";

    touchSwitch(list, 1);
    ASSERT_TRUE(runUntil([&] { return !list->isLoading(); }, 10000));
    EXPECT_EQ(list->kindSwitch()->selectedIndex(), 1);
    EXPECT_EQ(numbers(list), (std::vector<std::string>{"20251102000003", "20251020000002", "20250918000001"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->statusButton(i)->normalPicture(), "Order_info.png");

    touchSwitch(list, 0);
    ASSERT_TRUE(runUntil([&] { return !list->isLoading(); }, 10000));
    EXPECT_EQ(qltest::paramsSentTo(host(), "order.php"),
              (std::vector<std::string>{"userid=20261", "userid=20261&ordertypeclassid=1", "userid=20261&ordertypeclassid=0"}));
    EXPECT_EQ(list->orders().size(), 2u);

    // A status button opens that order's details.
    list->statusButton(1)->click();
    auto* details = qobject_cast<OrderDetailsScreen*>(stack()->topScreen());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->orderId(), "4");
}

TEST_F(OrderListTest, OrdersAfterTheTenthComeWhenTheListReachesTheEnd) {
    logInDemoAccount();
    // Two unpaid orders of the seed data and eleven more: two pages of ten.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(qltest::callEndpoint("order_buy3.php",
                                         "currentusername=kaoshi2026&currentuserid=20261&strClassId=10003&ConSignee=张晓岚"
                                         "&Province=beijing&City=1&Address=北京&tel=&Phone=13811112026&ZipCode=100083&Email=&InvoiceHead=")
                        ["CreateOrderinfo"]
                            .is_array());
    OrderListScreen* list = openList();
    ASSERT_EQ(list->orders().size(), 10u);
    const auto firstPage = numbers(list);
    GroupedList* rows = list->list();
    auto toTheEnd = [&] { rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum()); };
    // Scrolled to the end (again, once the rows are laid out) until the next page is there.
    ASSERT_TRUE(runUntil([&] {
        toTheEnd();
        return list->orders().size() == 13;
    }, 10000));
    EXPECT_EQ(qltest::paramsSentTo(host(), "order.php"), (std::vector<std::string>{"userid=20261", "userid=20261&page=2"}));
    auto all = numbers(list);
    EXPECT_TRUE(std::equal(firstPage.begin(), firstPage.end(), all.begin()));  // the second page follows the first
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 13u);
    EXPECT_FALSE(list->list()->footer() && list->list()->footer()->isLoading());
    // The end of the list asks no more once the service said there is none: scrolled to the end
    // of the laid-out rows, and the loop has run what that set off.
    ASSERT_TRUE(runUntil([&] {
        const int end = rows->verticalScrollBar()->maximum();
        toTheEnd();
        return qltest::runPending() && rows->verticalScrollBar()->maximum() == end && rows->verticalScrollBar()->value() == end;
    }));
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(qltest::paramsSentTo(host(), "order.php").size(), 2u);
}

TEST_F(OrderListTest, ASwitchDropsTheAnswerOnItsWay) {
    logInDemoAccount();
    // The first (unpaid) answer is held back; the paid list is chosen meanwhile.
    qltest::controlPost(host(), "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/order.php"}, {"delayMs", 700}, {"once", true}});
    auto* list = new OrderListScreen();
    stack()->push(list, false);
    touchSwitch(list, 1);
    ASSERT_TRUE(runUntil([&] { return !list->isLoading(); }, 10000));
    EXPECT_EQ(list->orders().size(), 3u);
    // A request held back as long and asked for after it: once its answer is in, so is the first.
    qltest::controlPost(host(), "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/order.php"}, {"delayMs", 700}, {"once", true}});
    qltest::askStraight("http://" + host() + "/API/qlmobile/order.php");
    ASSERT_TRUE(qltest::runPending());
    EXPECT_EQ(list->orders().size(), 3u);
    EXPECT_EQ(list->orders().front().status, "已完成");
}

TEST_F(OrderListTest, EmptyAndFailedLists) {
    // Nobody logged in: nothing comes back.
    OrderListScreen* list = openList();
    ASSERT_TRUE(list->messageLabel());
    EXPECT_EQ(list->messageLabel()->text(), "您尚未登录");
    stack()->pop(false);

    // A logged-in user without paid orders.
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "gongkao_xiaoli");
    prefs.setObject("True_userid", "20262");
    list = openList();
    ASSERT_TRUE(list->messageLabel());
    EXPECT_EQ(list->messageLabel()->text(), "没有查询到该分类下的订单数据.");
    EXPECT_TRUE(list->kindSwitch()->isVisible()) << "the other list stays in reach";
    stack()->pop(false);

    // A failed request with nothing stored (a stored list would stay, marked); a choice in the
    // switch loads again.
    ql::ResponseCache::clear();
    qltest::controlPost(host(), "/control/faults",
                        {{"host", "main"}, {"path", "/API/qlmobile/order.php"}, {"dropAfterBytes", 0}, {"once", true}});
    list = openList();
    ASSERT_TRUE(list->messageLabel() && list->reloadButton());
    EXPECT_EQ(list->messageLabel()->text(), "数据请求失败,请稍后重试!");
    EXPECT_EQ(list->reloadButton()->normalPicture(), "email_yellow.png");
    list->chooseKind(0);
    ASSERT_TRUE(runUntil([&] { return !list->isLoading(); }, 10000));
    EXPECT_EQ(list->messageLabel()->text(), "没有查询到该分类下的订单数据.");
    EXPECT_FALSE(list->reloadButton());
}

TEST_F(OrderListTest, DetailsShowTheOrderAndOfferPaymentByStatus) {
    logInDemoAccount();
    struct Case {
        const char* orderId;
        const char* button;
        const char* paymentType;
        size_t invoiceRows;
    } cases[] = {
        {"5", "继续支付", "支付宝或其他方式", 2},  // 已查看, invoice head "个人"
        {"2", "已到账", "网银支付", 2},
        {"1", "已完成", "支付宝或其他方式", 1},  // no invoice head: the header alone
    };
    for (const auto& c : cases) {
        auto* details = new OrderDetailsScreen(c.orderId);
        stack()->push(details, false);
        ASSERT_TRUE(runUntil([&] { return details->order().has_value(); }, 10000)) << c.orderId;
        EXPECT_EQ(details->title(), "订单详情");
        EXPECT_EQ(details->pageName(), "订单列表");
        const auto& sections = details->list()->sections();
        ASSERT_EQ(sections.size(), 6u);
        EXPECT_EQ(details->payBar()->actionButton()->text(), c.button);
        EXPECT_EQ(sections[OrderDetailsScreen::PaymentSection][1].title, c.paymentType);
        EXPECT_EQ(sections[OrderDetailsScreen::PaymentSection][1].picture, "checkMark.png");
        EXPECT_EQ(sections[OrderDetailsScreen::InvoiceSection].size(), c.invoiceRows);
        stack()->pop(false);
    }

    auto* details = new OrderDetailsScreen("2");
    stack()->push(details, false);
    ASSERT_TRUE(runUntil([&] { return details->order().has_value(); }, 10000));
    const auto& sections = details->list()->sections();
    EXPECT_EQ(sections[OrderDetailsScreen::PersonSection][1].title, "姓名：张晓岚");
    // Goods, discount and payable add up: 2280 − 50 = 2230.
    EXPECT_EQ(sections[OrderDetailsScreen::SumSection][1].detail, "￥2280");
    EXPECT_EQ(sections[OrderDetailsScreen::SumSection][2].detail, "￥50");
    EXPECT_EQ(sections[OrderDetailsScreen::OrderSection][1].detail, "20251020000002");
    EXPECT_EQ(sections[OrderDetailsScreen::InvoiceSection][1].title, "发票抬头：北京青岚科技有限公司");
    EXPECT_EQ(details->payBar()->amount(), "￥2230");
    // A paid order's button does nothing; a course row opens the course.
    details->payBar()->actionButton()->click();
    EXPECT_EQ(stack()->topScreen(), details);
    details->list()->tapRow(OrderDetailsScreen::CoursesSection, 1);
    auto* course = qobject_cast<CourseDetailsScreen*>(stack()->topScreen());
    ASSERT_TRUE(course);
    EXPECT_EQ(course->netclassId(), "10015");
    stack()->pop(false);

    // Someone else's order: nothing to show.
    auto* foreign = new OrderDetailsScreen("6");
    stack()->push(foreign, false);
    ASSERT_TRUE(runUntil([&] { return foreign->emptyLabel() != nullptr; }, 10000));
    EXPECT_EQ(foreign->emptyLabel()->text(), "该课程还没有课件");
    EXPECT_FALSE(foreign->payBar());
}
