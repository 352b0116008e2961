// Submitting and paying an order as a user does, offscreen against qinglan-service: the order is
// made, paid through the payment client's page in a real browser view (or on the WAP page), the
// result comes back through the app's URL handling, and my courses lists what was bought.

#include "AppTest.h"
#include "ServiceControl.h"
#include "app/MainFrame.h"
#include "courses/MyCoursesScreen.h"
#include "kit/Alert.h"
#include "kit/AmountBar.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/WebPageView.h"
#include "mall/StoredCourses.h"
#include "orders/OrderDraft.h"
#include "orders/OrderFormScreen.h"
#include "orders/OrderDetailsScreen.h"
#include "orders/OrderListScreen.h"
#include "orders/OrderSubmitScreen.h"
#include "orders/PaymentDoneScreen.h"
#include "orders/PaymentFlow.h"
#include "orders/WebPageScreen.h"
#include "payment/PaymentResult.h"
#include "payment/PaymentSignature.h"
#include "platform/FileUtil.h"
#include "platform/Preferences.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::runUntil;

namespace {

class PaymentTest : public qltest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        logInDemoAccount();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    // The screen on top of whatever is presented.
    Screen* top() { return stack()->frontScreen(); }
    template <typename T>
    T* waitForTop(int ms = 5000) {
        runUntil([&] { return qobject_cast<T*>(top()) != nullptr; }, ms);
        return qobject_cast<T*>(top());
    }
    // The order string of the form for `number`, with the account's data.
    static std::string orderFor(const char* number, const char* price) {
        ql::OrderDraft draft;
        ql::CourseDetails course;
        course.NetclassId = number;
        course.ActualPrice = price;
        draft.courses = {course};
        draft.account = ql::AccountInfo{"林同学", "北京市海淀区学院路1号", "100083", "13800000000", "", "lin@example.com"};
        return std::get<std::string>(draft.orderParams("kaoshi2026", "20261"));
    }
    OrderSubmitScreen* submit(ql::PaymentMethod method, const std::string& params, std::vector<std::string> courses = {}) {
        auto* screen = new OrderSubmitScreen(method, params, std::move(courses));
        stack()->present(screen, false);
        runUntil([&] { return screen->hasOrder() || Alert::visible(window.get()); });
        return screen;
    }
    // Presses a button of the payment client's page once it has loaded.
    WebPageScreen* pressOnPage(const QString& button) {
        auto* page = waitForTop<WebPageScreen>(10000);
        if (!page) return nullptr;
        EXPECT_TRUE(runUntil([&] { return !page->page()->isLoading(); }, 15000));
        page->page()->runScript(QStringLiteral("[...document.querySelectorAll('button')].find(b => b.textContent === '%1').click()").arg(button));
        return page;
    }
    // The orders the payment client took money for.
    std::vector<std::string> paymentsTaken() {
        std::vector<std::string> out;
        const auto records = qltest::controlGet(service.config().hosts.main, "/control/records?kind=payclient")["records"];
        for (const auto& r : records) out.push_back(r["data"]["orderNum"]);
        return out;
    }
    QString alertText(int ms = 15000) {
        runUntil([&] { return Alert::visible(window.get()) != nullptr; }, ms);
        auto* alert = Alert::visible(window.get());
        return alert ? alert->message() : QString();
    }
    bool owns(const char* title) {
        MyCoursesScreen* tab = app->mainFrame()->myCourses();
        app->mainFrame()->showNews();
        app->mainFrame()->showMyCourses();
        return runUntil([&] {
            for (const auto& c : tab->courses())
                if (ql::textOf(c.classTitle) == title) return true;
            return false;
        });
    }
};

TEST_F(PaymentTest, AnOrderPaidThroughThePaymentClientShowsUpInMyCourses) {
    // The cart's checkout opens the form with the account's data and the campaign; submitting it
    // makes the order.
    ql::CourseDetails inCart;
    inCart.NetclassId = "10002";
    inCart.Title = "2026国考行测系统精讲班";
    inCart.ActualPrice = "680";
    ql::StoredCourses::cart().add(inCart);
    app->navigator()->orderCourses(app->mainFrame(), ql::StoredCourses::cart().courses());
    auto* form = waitForTop<OrderFormScreen>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(runUntil([&] { return form->draft().account && form->submitBar() && !form->discountLoading(); }, 10000));
    form->submit();
    auto* screen = waitForTop<OrderSubmitScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return screen->hasOrder(); }, 10000));
    EXPECT_EQ(screen->statusText(), QStringLiteral("订单提交成功！"));
    EXPECT_EQ(screen->amountText(), QStringLiteral("￥630"));  // the service's campaign takes 50 off over 500
    EXPECT_TRUE(ql::StoredCourses::cart().entries().empty());
    const QString number = screen->numberText();

    screen->pay();
    ASSERT_TRUE(pressOnPage(QStringLiteral("确认付款")));
    ASSERT_EQ(alertText(), QStringLiteral("支付成功"));
    Alert::visible(window.get())->press(0);
    auto* done = waitForTop<PaymentDoneScreen>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->numberText(), number);
    EXPECT_EQ(done->amountText(), QStringLiteral("￥630"));

    // Under the done screen, the order offers no second payment.
    EXPECT_FALSE(screen->payButton()->isEnabled());
    EXPECT_EQ(screen->payButton()->text(), QStringLiteral("已支付"));

    done->openMyCourses();
    ASSERT_TRUE(runUntil([&] { return !stack()->presented(); }));
    EXPECT_EQ(app->mainFrame()->selectedSection(), 3);
    EXPECT_TRUE(owns("2026国考行测系统精讲班"));

    // 我的订单 lists it among the paid orders.
    auto* orders = new OrderListScreen();
    stack()->push(orders, false);
    orders->chooseKind(1);
    EXPECT_TRUE(runUntil([&] {
        for (const auto& o : orders->orders())
            if (o.orderNumber == number.toStdString()) return o.status == "已到账";
        return false;
    }, 10000));
    int index = 0;
    while (orders->orders()[static_cast<size_t>(index)].orderNumber != number.toStdString()) ++index;
    orders->openOrderAt(index);
    auto* details = qobject_cast<OrderDetailsScreen*>(stack()->topScreen());
    ASSERT_TRUE(details);
    ASSERT_TRUE(runUntil([&] { return details->payBar() != nullptr; }, 10000));
    EXPECT_EQ(details->payBar()->actionButton()->text(), QStringLiteral("已到账"));
    details->payTapped();
    EXPECT_EQ(stack()->topScreen(), details);
    EXPECT_EQ(paymentsTaken().size(), 1u);
}

TEST_F(PaymentTest, TwoTapsAndAClosedScreenNeverPayTheWrongOrder) {
    // Two quick taps on 立即支付 hand the order over once; the screen closes before the payment
    // client answers, and its page never comes up.
    OrderSubmitScreen* first = submit(ql::PaymentMethod::Client, orderFor("10003", "580"));
    ASSERT_TRUE(first->hasOrder());
    const QString firstNumber = first->numberText();
    first->pay();
    first->pay();
    stack()->dismiss(false);
    ASSERT_TRUE(runUntil([&] { return !stack()->presented(); }));

    // The next order is paid, and its done screen shows it.
    OrderSubmitScreen* second = submit(ql::PaymentMethod::Client, orderFor("10005", "199"));
    ASSERT_TRUE(second->hasOrder());
    second->pay();
    second->pay();
    auto* page = pressOnPage(QStringLiteral("确认付款"));
    ASSERT_TRUE(page);
    ASSERT_EQ(alertText(), QStringLiteral("支付成功"));
    Alert::visible(window.get())->press(0);
    auto* done = waitForTop<PaymentDoneScreen>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->numberText(), second->numberText());
    EXPECT_EQ(paymentsTaken(), std::vector<std::string>{second->numberText().toStdString()});
    EXPECT_NE(firstNumber, second->numberText());

    // 继续购物 goes back to the order, which cannot be paid again.
    done->close();
    ASSERT_TRUE(runUntil([&] { return top() == second; }));
    EXPECT_FALSE(second->payButton()->isEnabled());
    EXPECT_EQ(second->payButton()->text(), QStringLiteral("已支付"));
    second->pay();
    EXPECT_EQ(top(), second);
    EXPECT_EQ(paymentsTaken().size(), 1u);
}

TEST_F(PaymentTest, AnOrderPaidFromItsDetailsCannotBePaidThereAgain) {
    auto* details = new OrderDetailsScreen("5");  // 已查看: 继续支付
    stack()->push(details, false);
    ASSERT_TRUE(runUntil([&] { return details->payBar() != nullptr; }, 10000));
    details->payTapped();
    details->payTapped();
    ASSERT_TRUE(pressOnPage(QStringLiteral("确认付款")));
    ASSERT_EQ(alertText(), QStringLiteral("支付成功"));
    Alert::visible(window.get())->press(0);
    ASSERT_TRUE(runUntil([&] { return top() == details; }));
    EXPECT_EQ(details->payBar()->actionButton()->text(), QStringLiteral("已支付"));
    EXPECT_FALSE(details->payBar()->actionButton()->isEnabled());
    details->payTapped();
    EXPECT_EQ(top(), details);
    EXPECT_EQ(paymentsTaken(), std::vector<std::string>{"20251212000005"});
}

TEST_F(PaymentTest, AResultSaysItsMemoAsTextInOneAlertThatFits) {
    // The memo travels unsigned in an address any page can open: markup in it is shown as it is.
    const QString markup = QStringLiteral("<b style=\"color:red;font-size:40px\">支付成功</b><img src=\"file:///etc/hosts\">");
    ql::PaymentResult result;
    result.status = ql::kStatusCancelled;
    result.memo = (markup + QString(40, QChar(0x7f51))).toStdString() + std::string(1500, 'x');
    ASSERT_TRUE(app->handleOpenURL(QString::fromStdString(result.toUrl("QLWXSchemes"))));
    Alert* alert = Alert::visible(window.get());
    ASSERT_TRUE(alert);
    const auto labels = alert->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel* label : labels) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    // However long the message, 确定 stays on screen.
    QPushButton* ok = alert->button(0);
    const QRect okOnWindow(ok->mapTo(window.get(), QPoint(0, 0)), ok->size());
    EXPECT_TRUE(window->rect().contains(okOnWindow));

    // A newer result takes the place of the one showing.
    result.memo = ql::kCancelledMessage;
    ASSERT_TRUE(app->handleOpenURL(QString::fromStdString(result.toUrl("QLWXSchemes"))));
    QCoreApplication::processEvents();
    int shown = 0;
    for (auto* a : window->findChildren<Alert*>()) shown += a->isVisible();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Alert::visible(window.get())->message(), QString::fromUtf8(ql::kCancelledMessage));
}

TEST_F(PaymentTest, AnOrderKeepsTheCartCoursesItDoesNotHold) {
    for (const char* number : {"10002", "10003"}) {
        ql::CourseDetails course;
        course.NetclassId = number;
        ql::StoredCourses::cart().add(course);
    }
    OrderSubmitScreen* screen = submit(ql::PaymentMethod::Client, orderFor("10003", "580"), {"10003"});
    ASSERT_TRUE(screen->hasOrder());
    EXPECT_TRUE(ql::StoredCourses::cart().contains("10002"));
    EXPECT_FALSE(ql::StoredCourses::cart().contains("10003"));
}

TEST_F(PaymentTest, CancelledForgedAndRefusedPaymentsPayNothing) {
    OrderSubmitScreen* screen = submit(ql::PaymentMethod::Client, orderFor("10003", "580"));
    ASSERT_TRUE(screen->hasOrder());
    screen->pay();
    ASSERT_TRUE(pressOnPage(QStringLiteral("取消")));
    EXPECT_EQ(alertText(), QString::fromUtf8(ql::kCancelledMessage));
    Alert::visible(window.get())->press(0);

    // A result the payment service really signed, but for another amount, is no payment of this
    // order; neither is one signed by anybody else.
    const auto keys = nlohmann::json::parse(*ql::readWholeFile(std::string(QINGLAN_SOURCE_DIR) + "/resources/service/payment-keys.json"));
    const auto order = ql::PaymentOrder{screen->numberText().toStdString(), "1"};
    for (const char* signer : {"paymentService", "merchant"}) {
        ql::PaymentResult forged;
        forged.status = ql::kStatusPaid;
        forged.memo = "";
        forged.resultText = order.orderString(ql::PaymentSettings::current()) + "&success=\"true\"";
        forged.signature = *ql::RsaSigningKey::fromPkcs8Base64(keys[signer]["privateKey"].get<std::string>())->sign(forged.resultText);
        EXPECT_TRUE(app->handleOpenURL(QString::fromStdString(forged.toUrl("QLWXSchemes"))));
        EXPECT_EQ(alertText(), QStringLiteral("签名错误")) << signer;
        Alert::visible(window.get())->press(0);
    }
    // An address that is no payment result changes nothing.
    app->handleOpenURL("QLWXSchemes://share/?x=1");
    EXPECT_EQ(Alert::visible(window.get()), nullptr);
    EXPECT_FALSE(owns("2026国考申论写作特训班"));

    // An order the service refuses keeps the cart, and there is nothing to pay.
    stack()->dismiss(false);
    ql::CourseDetails inCart;
    inCart.NetclassId = "10004";
    ql::StoredCourses::cart().add(inCart);
    OrderSubmitScreen* refused = submit(ql::PaymentMethod::Client, orderFor("99999", "10"));
    EXPECT_EQ(alertText(), QStringLiteral("订单生成失败，请返回重试。"));
    EXPECT_FALSE(refused->hasOrder());
    EXPECT_FALSE(refused->payButton()->isEnabled());
    EXPECT_TRUE(ql::StoredCourses::cart().contains("10004"));
}

TEST_F(PaymentTest, TheWapPagePaysInsideTheApp) {
    OrderSubmitScreen* screen = submit(ql::PaymentMethod::WapPage, orderFor("10005", "199"));
    ASSERT_TRUE(screen->hasOrder());
    screen->pay();
    auto* page = waitForTop<WebPageScreen>(10000);
    ASSERT_TRUE(page);
    ASSERT_TRUE(runUntil([&] { return !page->page()->isLoading(); }, 15000));
    EXPECT_TRUE(page->page()->url().contains("/api/qlmobile/wappay2/alipayto.php?out_user=20261"));
    page->page()->runScript("document.querySelector('form').submit()");
    EXPECT_TRUE(runUntil([&] { return owns("国考判断推理专项课"); }, 15000));
}

}  // namespace
