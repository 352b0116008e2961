#include "orders/OrderEntry.h"

#include <gtest/gtest.h>

using namespace ql;

TEST(OrderEntry, ListParamsFollowTheSwitch) {
    EXPECT_EQ(orderListParams("20261", std::nullopt), "userid=20261");
    EXPECT_EQ(orderListParams("20261", OrderKind::Unpaid), "userid=20261&ordertypeclassid=0");
    EXPECT_EQ(orderListParams("20261", OrderKind::Paid), "userid=20261&ordertypeclassid=1");
}

TEST(OrderEntry, StatusDecidesTheButtons) {
    struct Case {
        const char* status;
        const char* listButton;
        const char* detailsTitle;
        bool pays;
    } cases[] = {
        {"未处理", "Pay_go_on.png", "继续支付", true},   {"已查看", "Pay_go_on.png", "继续支付", true},
        {"已到账", "Order_info.png", "已到账", false},   {"已发货", "Order_info.png", "已发货", false},
        {"已收货", "Order_info.png", "已收货", false},   {"已完成", "Order_info.png", "已完成", false},
        {"已取消", "", "提交订单", false},               {"", "", "提交订单", false},
    };
    for (const auto& c : cases) {
        const OrderStatusLook look = orderStatusLook(c.status);
        EXPECT_EQ(look.listButton, c.listButton) << c.status;
        EXPECT_EQ(look.detailsTitle, c.detailsTitle) << c.status;
        EXPECT_EQ(look.continuesPayment, c.pays) << c.status;
    }
}

TEST(OrderEntry, PaymentTypeNames) {
    const char* names[] = {"支付宝或其他方式", "账户支付", "学习卡支付", "网银支付", "银行汇款", "邮政汇款", "现场付费"};
    for (int code = 0; code < 7; ++code) EXPECT_EQ(paymentTypeName(code), names[code]);
    for (long long code : {-1LL, 7LL, 9LL}) EXPECT_EQ(paymentTypeName(code), "其它未知");
}

TEST(OrderEntry, ReadsAnEntryWithNumbersAsTextAndMissingKeysEmpty) {
    const auto entry = OrderEntry::fromJson(nlohmann::json::parse(R"({
        "OrderID": "4", "OrderNum": "20251210000004", "AddTime": "2025-12-10 09:30:00", "orderstatus": "未处理",
        "MoneyTotal": 729, "MoneySum": "729", "DeliverCharge": "50", "PaymentType": "3", "InvoiceHead": "",
        "jj": [{"ProductName": "行测模块精讲", "ProductID": 10003}, "stray", {"ProductName": "申论"}]})"));
    EXPECT_EQ(entry.orderId, "4");
    EXPECT_EQ(entry.moneyTotal, "729");
    EXPECT_EQ(entry.paymentType, 3);
    ASSERT_EQ(entry.courses.size(), 2u);
    EXPECT_EQ(entry.courses[0].number, "10003");
    EXPECT_EQ(entry.courses[1].number, "");
    EXPECT_EQ(entry.consignee, "");

    // An order without courses, or not an object at all.
    EXPECT_TRUE(OrderEntry::fromJson(nlohmann::json{{"OrderNum", "1"}, {"jj", "null"}}).courses.empty());
    EXPECT_EQ(OrderEntry::fromJson("null").orderNumber, "");
}
