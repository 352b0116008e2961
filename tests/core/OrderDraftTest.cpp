#include "orders/OrderDraft.h"

#include <gtest/gtest.h>

using namespace ql;

namespace {

CourseDetails course(const char* number, nlohmann::json price) {
    CourseDetails c;
    c.NetclassId = number;
    c.ActualPrice = std::move(price);
    return c;
}

AccountInfo account() { return {"林同学", "北京市海淀区学院路1号", "100083", "13800000000", "010-12345678", "lin@example.com"}; }

std::string params(const OrderDraft& draft) {
    auto made = draft.orderParams("kaoshi2026", "20261");
    const auto* text = std::get_if<std::string>(&made);
    return text ? *text : "problem: " + std::get<OrderDraft::Problem>(made).message;
}

}  // namespace

TEST(OrderDraft, AmountsCountWholeUnitsAndTheThresholdMustBeExceeded) {
    struct Case {
        std::vector<nlohmann::json> prices;
        DiscountCampaign campaign;
        std::optional<long long> sum, payable;
    } cases[] = {
        {{"199.50", 100}, {"No", "", "", ""}, 299, 299},
        {{"199.50", 100}, {"Yes", "50", "200", "满200减50"}, 299, 249},
        {{"100", "100"}, {"Yes", "50", "200", ""}, 200, 200},  // at the threshold: no discount
        {{"100", "100"}, {"Yes", "", "0", ""}, 200, 200},      // a campaign without an amount
        {{"30"}, {"Yes", "50", "10", ""}, 30, 0},              // never below nothing
        {{}, {"No", "", "", ""}, 0, 0},
        // Figures past belief leave the amounts untold.
        {{"1e30", 100}, {"No", "", "", ""}, std::nullopt, std::nullopt},
        {{"10000000", "10000000"}, {"No", "", "", ""}, 20'000'000, 20'000'000},
        {{"199.50", 100}, {"Yes", "1e30", "200", ""}, 299, std::nullopt},
        {{"199.50", 100}, {"Yes", "50", "1e30", ""}, 299, 299},  // no threshold it could pass
    };
    for (const auto& c : cases) {
        OrderDraft draft;
        for (const auto& p : c.prices) draft.courses.push_back(course("10001", p));
        draft.discount = c.campaign;
        EXPECT_EQ(draft.courseSum(), c.sum);
        EXPECT_EQ(draft.payable(), c.payable);
    }
}

TEST(OrderDraft, TheOrderStringFromTheAccountOrFromThePersonScreen) {
    OrderDraft draft;
    draft.courses = {course("10001", "1280"), course("10002", "680")};
    draft.account = account();
    draft.discount = {"No", "", "", ""};
    EXPECT_EQ(params(draft),
              "currentusername=kaoshi2026&currentuserid=20261&strClassId=10001,10002&ConSignee=林同学&Province=beijing"
              "&City=1&Address=北京市海淀区学院路1号&tel=010-12345678&Phone=13800000000&ZipCode=100083"
              "&Email=lin@example.com&InvoiceHead=&Discount=0&IFDiscount=0&Total=0");

    // A running campaign travels with its values even when this order does not reach it.
    draft.discount = {"Yes", "50", "5000", "满5000减50"};
    draft.invoiceHead = "青岚&教育=培训";
    draft.person = PersonInfo{"苏婉清", "上海市&徐汇区", "200030", "13900000000"};
    EXPECT_EQ(params(draft),
              "currentuserid=20261&ConSignee=苏婉清&Province=beijing&City=1&Address=上海市＆徐汇区&Phone=13900000000"
              "&ZipCode=200030&strClassId=10001,10002&currentusername=kaoshi2026&InvoiceHead=青岚＆教育＝培训"
              "&Discount=50&IFDiscount=Yes&Total=5000");
    EXPECT_EQ(draft.person->displayText(), "姓名：苏婉清\n详细地址：上海市&徐汇区\n邮编：200030\n手机号：13900000000");
}

TEST(OrderDraft, IncompleteAccountDataStopsTheOrder) {
    struct Case {
        void (*change)(AccountInfo&);
        const char* message;
    } cases[] = {
        {[](AccountInfo& a) { a.mobile = ""; a.zipCode = ""; }, " 手机号 邮编 不完整"},
        {[](AccountInfo& a) { a.address = ""; }, "地址 不完整"},
        {[](AccountInfo& a) { a.address.reset(); }, "地址 不完整"},  // a field the answer lacked counts as empty
    };
    for (const auto& c : cases) {
        OrderDraft draft;
        draft.courses = {course("10001", "1280")};
        draft.account = account();
        c.change(*draft.account);
        auto made = draft.orderParams("kaoshi2026", "20261");
        ASSERT_TRUE(std::holds_alternative<OrderDraft::Problem>(made));
        EXPECT_EQ(std::get<OrderDraft::Problem>(made).title, "请完善个人信息");
        EXPECT_EQ(std::get<OrderDraft::Problem>(made).message, c.message);
    }
    OrderDraft none;
    EXPECT_EQ(params(none), "problem: 个人信息不能为空");
}

TEST(OrderDraft, TheDiscountAnswerIsReadOrRefused) {
    auto campaign = DiscountCampaign::fromAnswer(
        R"({"VerResponse":{"Results":[{"IFDiscount":"Yes","Discount":50,"Total":"500","details":"满500减50"}]}})");
    ASSERT_TRUE(campaign);
    EXPECT_TRUE(campaign->running());
    EXPECT_EQ(campaign->discount, "50");
    EXPECT_EQ(campaign->details, "满500减50");
    for (const char* bad : {"", "<html>", R"({"VerResponse":{}})", R"({"VerResponse":{"Results":[]}})", "[1]"})
        EXPECT_FALSE(DiscountCampaign::fromAnswer(bad)) << bad;
}
