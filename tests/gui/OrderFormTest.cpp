// The order form against the service: the account's person data and the campaign, the rows and
// the payable amount, the order string the submission screen sends, the person-info and
// invoice screens, and what happens when the campaign cannot be had.

#include "AppTest.h"
#include "ServiceControl.h"
#include "app/MainFrame.h"
#include "kit/Alert.h"
#include "kit/AmountBar.h"
#include "kit/FormField.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/ToggleSwitch.h"
#include "orders/InvoiceScreen.h"
#include "orders/OrderFormScreen.h"
#include "orders/OrderSubmitScreen.h"
#include "orders/PersonInfoScreen.h"
#include "platform/Preferences.h"

#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::runUntil;

namespace {

// Fills only the number, the price and a title of "课程" plus the number, which is what the form's
// course rows show (for example "课程10001").
ql::CourseDetails course(const char* number, const char* price) {
    ql::CourseDetails c;
    c.NetclassId = number;
    c.Title = std::string("课程") + number;
    c.ActualPrice = price;
    return c;
}

class OrderFormTest : public qltest::AppTest {
protected:
    void SetUp() override {
        // The base setup runs before the demo login, so every test here starts logged in unless it
        // overwrites "userid" itself.
        AppTest::SetUp();
        logInDemoAccount();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    std::string host() { return service.config().hosts.main; }
    // Must come before open(), since the form asks for the campaign as soon as it is pushed.
    void campaign(const nlohmann::json& values) { qltest::controlPost(host(), "/control/discount", values); }

    // Opens the form as checkout does and waits for the account and the campaign.
    OrderFormScreen* open(std::vector<ql::CourseDetails> courses) {
        // The result of runUntil is ignored, so on a timeout the form still comes back and each
        // caller checks submitBar() itself; nullptr means the navigator pushed something else.
        app->navigator()->orderCourses(app->mainFrame(), courses);
        auto* form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
        if (!form) return nullptr;
        runUntil([&] { return form->submitBar() && form->draft().account; }, 10000);
        return form;
    }
    // The row's title, or its detail with `detail`.
    QString rowText(OrderFormScreen* form, int section, int row, bool detail = false) {
        const auto& sections = form->list()->sections();
        // An out-of-range section or row gives "-", so a missing row fails the comparison instead
        // of indexing past the end.
        if (section >= static_cast<int>(sections.size()) || row >= static_cast<int>(sections[section].size())) return "-";
        const auto& r = sections[section][row];
        return detail ? r.detail : r.title;
    }
    // Submits and gives the order string the submission screen got, or the alert's "title|message".
    std::string submit(OrderFormScreen* form) {
        form->submitBar()->actionButton()->click();
        // The alert is pressed and deletions are flushed, so a later Alert::visible does not find
        // this alert again.
        if (Alert* alert = Alert::visible(window.get())) {
            const std::string text = (alert->title() + "|" + alert->message()).toStdString();
            alert->press(0);
            qltest::flushDeletes();
            return text;
        }
        auto* presented = stack()->presented();
        auto* screen = presented ? qobject_cast<OrderSubmitScreen*>(presented->topScreen()) : nullptr;
        if (!screen) return "no submission screen";
        // The order service gets the string as it stands.
        if (!runUntil([&] { return screen->hasOrder(); }, 10000)) return "no order made";
        const auto sent = qltest::paramsSentTo(host(), "order_buy3.php");
        // Only the last order_buy3.php request counts, so an earlier submission in the same test
        // cannot satisfy this check.
        if (sent.empty() || sent.back() != screen->orderParams()) return "sent otherwise";
        std::string params = screen->orderParams() + "|" + screen->title().toStdString();
        // Read before the dismiss, while the form is still in its submitted state; it is the only
        // place that sets lastPaymentType.
        lastPaymentType = form->paymentMethod();
        stack()->dismiss(false);
        return params;
    }
    ql::PaymentMethod lastPaymentType{};
};

// The demo account's data with courses 10001 and 10002, as open() is given them in the amounts
// test; each case appends its own tail.
const std::string kAccountBase =
    "currentusername=kaoshi2026&currentuserid=20261&strClassId=10001,10002&ConSignee=张晓岚&Province=beijing&City=1"
    "&Address=北京市海淀区学院路38号青岚大厦1206室&tel=010-62886688&Phone=13811112026&ZipCode=100083"
    "&Email=kaoshi2026@qinglanwx.cn";

}  // namespace

TEST_F(OrderFormTest, AmountsAndOrderStringsFollowTheCampaign) {
    // Goods cost 199.50 plus price2; the shown payable drops the fraction. For example, 199.50 +
    // 100 = 299.50 shows as ￥299, and 299.50 − 50 = 249.50 shows as ￥249.
    struct Case {
        nlohmann::json campaign;
        const char* price2;
        const char* discountRow;  // the "优惠：" row: its line under the title, and its amount
        const char* payable;
        const char* tail;
    } cases[] = {
        {{{"IFDiscount", "No"}}, "100", "|￥0", "￥299", "&InvoiceHead=&Discount=0&IFDiscount=0&Total=0"},
        {{{"IFDiscount", "Yes"}, {"Discount", "50"}, {"Total", "200"}, {"details", "满200减50"}},
         "100", "满200减50|￥50", "￥249", "&InvoiceHead=&Discount=50&IFDiscount=Yes&Total=200"},
        // At the threshold the discount does not apply, yet the order carries the campaign.
        {{{"IFDiscount", "Yes"}, {"Discount", "50"}, {"Total", "200"}}, "1", "|￥0", "￥200",
         "&InvoiceHead=&Discount=50&IFDiscount=Yes&Total=200"},
        // More off than the order is worth: nothing to pay, as the service computes it.
        {{{"IFDiscount", "Yes"}, {"Discount", "5000"}, {"Total", "10"}, {"details", "清仓"}}, "100", "清仓|￥5000", "￥0",
         "&InvoiceHead=&Discount=5000&IFDiscount=Yes&Total=10"},
    };
    for (const auto& c : cases) {
        // Each round sets the campaign and opens a new form; popToRoot at the end clears the stack
        // so the next open() finds its own form on top.
        campaign(c.campaign);
        OrderFormScreen* form = open({course("10001", "199.50"), course("10002", c.price2)});
        ASSERT_TRUE(form && form->submitBar());
        EXPECT_EQ(form->title(), "填写订单");
        EXPECT_EQ(form->pageName(), "订单填写");
        EXPECT_EQ(rowText(form, 0, 1),
                  "姓名：张晓岚\n详细地址：北京市海淀区学院路38号青岚大厦1206室\n邮编：100083\n手机号：13811112026");
        EXPECT_EQ(rowText(form, 2, 1), "课程10001");
        const auto& discountRow = form->list()->sections()[1][2];
        EXPECT_EQ(discountRow.subtitle + "|" + discountRow.detail, c.discountRow);
        EXPECT_EQ(form->submitBar()->amount(), c.payable);
        EXPECT_EQ(form->submitBar()->actionButton()->text(), "提交订单");
        EXPECT_EQ(submit(form), kAccountBase + c.tail + "|提交订单");
        // The first submission leaves the payment choice untouched, so it checks the default.
        EXPECT_EQ(lastPaymentType, ql::PaymentMethod::Client) << "the first payment row is chosen from the start";
        // Submitting again sends the same string, each parameter once.
        form->choosePayment(2);
        // The string must match the first submission exactly, so a second submission adds no
        // parameter twice.
        EXPECT_EQ(submit(form), kAccountBase + c.tail + "|提交订单");
        EXPECT_EQ(lastPaymentType, ql::PaymentMethod::WapPage);
        EXPECT_EQ(form->list()->sections()[3][2].picture, "CheckMark.png");
        EXPECT_EQ(form->list()->sections()[3][1].picture, "NocheckMark.png");
        stack()->popToRoot(false);
    }
}

TEST_F(OrderFormTest, PersonInfoAndInvoiceScreensChangeTheOrder) {
    campaign({{"IFDiscount", "No"}});
    OrderFormScreen* form = open({course("10001", "1280")});
    ASSERT_TRUE(form && form->submitBar());

    // The person-info screen, prefilled from the account; an emptied field is refused.
    form->list()->tapRow(0, 1);
    auto* person = qobject_cast<PersonInfoScreen*>(stack()->topScreen());
    ASSERT_TRUE(person);
    EXPECT_EQ(person->field(PersonInfoScreen::Telephone)->text(), "010-62886688");
    // With the zip code emptied, done raises an alert and the person screen stays on top.
    person->field(PersonInfoScreen::ZipCode)->edit()->clear();
    person->doneButton()->click();
    ASSERT_TRUE(Alert::visible(window.get()));
    EXPECT_EQ(Alert::visible(window.get())->message(), "请填写完整信息");
    Alert::visible(window.get())->press(0);
    person->field(PersonInfoScreen::Name)->edit()->setText("苏婉清");
    // The row shows '&' and '=' as typed, but the order string at the submit below carries them as
    // full-width ＆ and ＝, so they cannot split parameters.
    person->field(PersonInfoScreen::Address)->edit()->setText("上海市徐汇区&漕溪北路=1号");
    person->field(PersonInfoScreen::ZipCode)->edit()->setText("200030");
    person->doneButton()->click();
    ASSERT_EQ(stack()->topScreen(), form);
    EXPECT_EQ(rowText(form, 0, 1), "姓名：苏婉清\n详细地址：上海市徐汇区&漕溪北路=1号\n邮编：200030\n手机号：13811112026");

    // The invoice switch opens the invoice screen; its head goes as free text too.
    auto* invoiceSwitch = form->list()->findChild<ToggleSwitch*>("invoiceSwitch");
    ASSERT_TRUE(invoiceSwitch);
    invoiceSwitch->click();
    auto* invoice = qobject_cast<InvoiceScreen*>(stack()->topScreen());
    ASSERT_TRUE(invoice);
    // The head is given the same '&' and '=' treatment as the address.
    invoice->headField()->edit()->setText("青岚&教育=培训");
    invoice->doneButton()->click();
    ASSERT_EQ(stack()->topScreen(), form);
    // With the switch on, the invoice section gains a second row holding the head.
    ASSERT_EQ(form->list()->sections()[4].size(), 2u);
    EXPECT_EQ(rowText(form, 4, 1), "青岚&教育=培训");
    EXPECT_TRUE(form->list()->findChild<ToggleSwitch*>("invoiceSwitch")->isChecked());
    // After the person screen is saved, the expected parameters come in a different order from
    // kAccountBase and have no tel or Email.
    EXPECT_EQ(submit(form),
              "currentuserid=20261&ConSignee=苏婉清&Province=beijing&City=1&Address=上海市徐汇区＆漕溪北路＝1号"
              "&Phone=13811112026&ZipCode=200030&strClassId=10001&currentusername=kaoshi2026"
              "&InvoiceHead=青岚＆教育＝培训&Discount=0&IFDiscount=0&Total=0|提交订单");

    // Switched off, the head goes; back from the invoice screen leaves the switch off.
    qltest::flushDeletes();
    // The switch is looked up again after each flush rather than kept, since these steps expect
    // the rows to be rebuilt.
    form->list()->findChild<ToggleSwitch*>("invoiceSwitch")->click();
    qltest::flushDeletes();
    EXPECT_EQ(form->list()->sections()[4].size(), 1u);
    // Turning the switch on again opens the invoice screen with an empty head; going back from it
    // leaves the switch off and draft().invoiceHead unset.
    form->list()->findChild<ToggleSwitch*>("invoiceSwitch")->click();
    invoice = qobject_cast<InvoiceScreen*>(stack()->topScreen());
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->headField()->text(), "");
    invoice->backButton()->click();
    ASSERT_EQ(stack()->topScreen(), form);
    qltest::flushDeletes();
    EXPECT_FALSE(form->list()->findChild<ToggleSwitch*>("invoiceSwitch")->isChecked());
    EXPECT_EQ(form->draft().invoiceHead, std::nullopt);
}

TEST_F(OrderFormTest, WithoutAccountDataTheOrderNeedsThePersonScreen) {
    // A user id the service has no account for, so the account answer is empty.
    ql::Preferences::standard().setObject("userid", "nobody_here");
    app->navigator()->orderCourses(app->mainFrame(), {course("10001", "1280")});
    auto* form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
    ASSERT_TRUE(form);
    // Waits on accountLoading rather than draft().account, because the account never arrives.
    ASSERT_TRUE(runUntil([&] { return form->submitBar() != nullptr && !form->accountLoading(); }, 10000));
    EXPECT_FALSE(form->draft().account) << "the account answer, empty";
    EXPECT_EQ(rowText(form, 0, 1), "请填写您的个人信息");
    // Without person data, submission gives an alert and no submission screen.
    EXPECT_EQ(submit(form), "请完善个人信息|个人信息不能为空");
}

TEST_F(OrderFormTest, ACampaignThatCannotBeHadLeavesTheFormOnlyToGo) {
    // The campaign endpoint answers with garbage, so the form never builds its submit bar.
    qltest::controlPost(host(), "/control/faults", {{"host", "main"}, {"path", "/API/qlmobile/Discount.php"}, {"garbage", true}});
    app->navigator()->orderCourses(app->mainFrame(), {course("10001", "1280")});
    auto* form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
    ASSERT_TRUE(form);
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 10000));
    EXPECT_FALSE(form->submitBar());
    EXPECT_EQ(Alert::visible(window.get())->message(), "订单优惠接口数据读取失败，请重试");
    // Pressing the alert leaves the form, taking the stack back to its root.
    Alert::visible(window.get())->press(0);
    EXPECT_EQ(stack()->topScreen(), stack()->rootScreen());
}

TEST_F(OrderFormTest, ALateCampaignAnswerReachesNoFormThatLeft) {
    // Without "once", this delay also holds back the askStraight request further down.
    qltest::controlPost(host(), "/control/faults", {{"host", "main"}, {"path", "/API/qlmobile/Discount.php"}, {"delayMs", 800}});
    app->navigator()->orderCourses(app->mainFrame(), {course("10001", "1280")});
    QPointer<OrderFormScreen> form = qobject_cast<OrderFormScreen*>(stack()->topScreen());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->discountLoading());
    // Popping while the campaign is still loading, then flushing deletions, destroys the form; the
    // QPointer turns null to show it.
    stack()->pop(false);
    qltest::flushDeletes();
    ASSERT_FALSE(form);
    // Asked for after it and held back as long, a second campaign answer comes after the first.
    qltest::askStraight(ql::Endpoints::discountUrl());
    // The second request waits as long and starts later, so once runPending returns the first
    // answer has arrived too; no alert may appear and the stack must stay at its root.
    ASSERT_TRUE(qltest::runPending());
    EXPECT_FALSE(Alert::visible(window.get()));
    EXPECT_EQ(stack()->topScreen(), stack()->rootScreen());
}

TEST_F(OrderFormTest, NoNetworkSendsTheUserBack) {
    // With no network the order form cannot load, and the alert's one button returns to the root.
    useNetwork("none");
    app->navigator()->orderCourses(app->mainFrame(), {course("10001", "1280")});
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 10000));
    EXPECT_EQ(Alert::visible(window.get())->message(), "当前无有效网络，请返回重试");
    Alert::visible(window.get())->press(0);
    EXPECT_EQ(stack()->topScreen(), stack()->rootScreen());
}

TEST_F(OrderFormTest, TheLastRowScrollsIntoViewAboveTheSubmitBar) {
    // Three courses make the grouped list tall enough to scroll under the submit bar.
    OrderFormScreen* form = open({course("10002", "680"), course("10003", "580"), course("10005", "199")});
    ASSERT_TRUE(form && form->submitBar());
    GroupedList* list = form->list();
    const int lastSection = static_cast<int>(list->sections().size()) - 1;
    // Row 0 of the last section holds the invoice switch.
    QWidget* invoice = list->rowWidget(lastSection, 0);  // 发票信息 with its switch
    ASSERT_TRUE(invoice);
    // Scrolled to the end, again as long as laying the rows out moves the end.
    auto* bar = list->verticalScrollBar();
    // Laying out the rows can raise the scroll maximum after setValue, so the loop scrolls again
    // until the maximum and the value stay equal after pending events.
    ASSERT_TRUE(runUntil([&] {
        const int end = bar->maximum();
        bar->setValue(end);
        return qltest::runPending() && bar->maximum() == end && bar->value() == end;
    }));
    // Maps the row into form coordinates; it must end at or above the bar's top and lie wholly
    // inside the form.
    const QRect row(invoice->mapTo(form, QPoint(0, 0)), invoice->size());
    EXPECT_LE(row.bottom(), form->submitBar()->geometry().top()) << "the row ends under the bar";
    EXPECT_TRUE(form->rect().contains(row));
}
