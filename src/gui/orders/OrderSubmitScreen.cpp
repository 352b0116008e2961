/*
 * Creates one order as soon as the screen opens, then pays it. The constructor sends the form's
 * order parameters to order_buy3.php. An answer with an order fills order_, takes the ordered
 * courses out of the cart and shows the number and amount; no order, or a failed request, leads to
 * refused. The pay button stays disabled until an order exists and follows the checkout's state
 * for that order through the checkout listener, so a payment made elsewhere disables it. Paying
 * goes either to the WAP page or to PaymentFlow's client hand-off, and the paid notification for
 * this order brings up the done screen.
 */
#include "orders/OrderSubmitScreen.h"

#include "api/Endpoints.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"
#include "mall/StoredCourses.h"
#include "orders/PaymentDoneScreen.h"
#include "orders/PaymentFlow.h"
#include "orders/WebPageScreen.h"
#include "payment/PaymentOrder.h"
#include "payment/PaymentSettings.h"
#include "platform/Preferences.h"

#include <QLabel>

namespace qlgui {

namespace {

// Adds a grey caption at x 20 and, beside it at x 110, an empty bold plain-text label for its
// value, both owned by `parent`. Only the value label is returned, so callers set its text later.
QLabel* line(QWidget* parent, const QString& caption, int y) {
    auto* c = new QLabel(caption, parent);
    c->setGeometry(20, y, 90, 30);
    c->setFont(Style::font(15));
    c->setStyleSheet(QStringLiteral("color: %1;").arg(Style::darkGrey().name()));
    auto* value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setGeometry(110, y, 200, 30);
    value->setFont(Style::font(15, true));
    return value;
}

}  // namespace

OrderSubmitScreen::OrderSubmitScreen(const QString& paymentType, const std::string& orderParams,
                                     std::vector<std::string> courseNumbers, QWidget* parent)
    : NavBarScreen(QStringLiteral("提交订单"), std::nullopt, std::nullopt, parent),
      paymentType_(paymentType),
      orderParams_(orderParams),
      courseNumbers_(std::move(courseNumbers)),
      status_(new QLabel(this)),
      pay_(new PictureButton("paynow_h.png", {}, this)) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("OrderSubmitScreen");
    // The done button goes back to the form.
    setDoneButton([this] { close(); });

    status_->setTextFormat(Qt::PlainText);
    status_->setGeometry(20, 30, 280, 36);
    status_->setFont(Style::font(20, true));
    status_->setText(QStringLiteral("订单提交中…"));
    number_ = line(this, QStringLiteral("订单号："), 90);
    amount_ = line(this, QStringLiteral("应付金额："), 125);
    amount_->setStyleSheet(QStringLiteral("color: %1;").arg(Style::amountRed().name()));
    // The method line follows `paymentType`: "wap" reads as the WAP page and anything else as the
    // client, while pay accepts only "wap" and "client".
    auto* method = new QLabel(paymentType == "wap" ? QStringLiteral("支付方式：支付宝wap网页支付")
                                                   : QStringLiteral("支付方式：支付宝客户端支付"),
                              this);
    method->setGeometry(20, 160, 280, 30);
    method->setFont(Style::font(14));
    method->setStyleSheet(QStringLiteral("color: %1;").arg(Style::grey().name()));
    pay_->setGeometry(20, 210, 280, 44);
    pay_->setText(QStringLiteral("立即支付"));
    pay_->setFont(Style::font(17, true));
    // Stays disabled until showPaymentState runs with an order, so a tap before the answer arrives
    // can't pay.
    pay_->setEnabled(false);
    connect(pay_, &QAbstractButton::clicked, this, [this] { pay(); });

    // PaymentFlow posts this notification with the paid order's number, and paymentDone keeps only
    // the one for this screen's order.
    paidObserver_ = ql::NotificationCenter::defaultCenter().addObserver(
        "QLPayPresentNDoneotification", [this](const ql::Notification& n) { paymentDone(n); });
    // Any checkout change for this order refreshes the button, whichever screen paid it.
    checkoutListener_ = ql::Checkout::shared().listen([this](const std::string& number, ql::Checkout::PaymentState) {
        if (order_ && number == order_->orderNumber) showPaymentState();
    });
    // Every opening makes a new order.
    request_.send(this, ql::Endpoints::apiUrl(ql::Host::Main, "order_buy3.php", orderParams_));
    waiting_ = new WaitingView(this);
}

QString OrderSubmitScreen::statusText() const { return status_->text(); }
QString OrderSubmitScreen::numberText() const { return number_->text(); }
QString OrderSubmitScreen::amountText() const { return amount_->text(); }

void OrderSubmitScreen::getArrayOrdernum(const ql::RecordList& items) {
    delete waiting_;
    const auto orders = ql::recordsOf<ql::OrderSummary>(items);
    // An answer with no order record is treated like a failed request.
    if (orders.empty()) return refused();
    // The order exists: the courses it holds leave the cart; whatever else is there stays.
    auto cart = ql::StoredCourses::cart();
    for (const auto& number : courseNumbers_) cart.remove(number);
    // Only the first record is used; its number and amount become the order that pay and
    // paymentDone check against.
    order_ = ql::PaymentOrder{ql::textOf(orders.front().OrderNum), ql::textOf(orders.front().MoneySum)};
    status_->setText(QStringLiteral("订单提交成功！"));
    number_->setText(QString::fromStdString(order_->orderNumber));
    amount_->setText(QStringLiteral("￥%1").arg(QString::fromStdString(order_->amount)));
    showPaymentState();
}

void OrderSubmitScreen::showPaymentState() {
    // The order counts as paid only when the checkout says so for this order number. With no order
    // the button reads 立即支付 but stays disabled. For example, once an order exists in state Unpaid,
    // the text is 立即支付 and the button is enabled.
    const bool paid = order_ && ql::Checkout::shared().state(order_->orderNumber) == ql::Checkout::PaymentState::Paid;
    pay_->setText(paid ? QStringLiteral("已支付") : QStringLiteral("立即支付"));
    pay_->setEnabled(order_ && !paid);
}

// The error itself is not looked at: any failure is a refusal.
void OrderSubmitScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    delete waiting_;
    refused();
}

void OrderSubmitScreen::refused() {
    // No order: the cart stays as it was, and there is nothing to pay.
    status_->setText(QStringLiteral("订单生成失败"));
    Alert::show(window(), {}, QStringLiteral("订单生成失败，请返回重试。"), {QStringLiteral("好")}, 0, 0,
                [self = QPointer<OrderSubmitScreen>(this)](int) {
                    if (self) self->close();
                });
}

void OrderSubmitScreen::pay() {
    if (!order_) {
        OverlayNotice::show(window(), QStringLiteral("订单尚未生成，请稍候"), 1.0);
        return;
    }
    // Paid, or a hand-off under way: a tap does nothing.
    if (ql::Checkout::shared().state(order_->orderNumber) != ql::Checkout::PaymentState::Unpaid) return;
    const auto settings = ql::PaymentSettings::current();
    if (!settings.hasPartner()) {
        Alert::show(window(), QStringLiteral("提示"), ql::kMissingPartnerMessage, {QStringLiteral("确定")}, 0, 0, {});
        return;
    }
    if (paymentType_ == "wap") {
        // The WAP address is built from the order, the settings and the user id stored under
        // "True_userid". The page is presented only when the screen sits in a navigation stack.
        const auto address = order_->wapPaymentAddress(settings, ql::Preferences::standard().stringForKey("True_userid"));
        if (auto* stack = navigationStack())
            stack->present(new WebPageScreen(QStringLiteral("网页支付"), QString::fromStdString(address)), true);
        return;
    }
    if (paymentType_ != "client") {
        Alert::show(window(), {}, QStringLiteral("不能确认支付方式，请返回重试"), {QStringLiteral("知道了")}, 0, 0, {});
        return;
    }
    // Kept in handoff_ because the hand-off and its page end once the screen lets go of it.
    // payWithClient returns null when no partner is set.
    handoff_ = PaymentFlow::payWithClient(this, *order_);
}

void OrderSubmitScreen::paymentDone(const ql::Notification& notification) {
    // Only the payment of this screen's order leads to its done screen.
    if (!order_ || notification.userInfo.value("orderNumber", std::string()) != order_->orderNumber) return;
    if (auto* stack = navigationStack())
        stack->present(new PaymentDoneScreen(orderParams_, number_->text(), amount_->text()), true);
}

void OrderSubmitScreen::close() {
    if (auto* stack = navigationStack()) stack->dismiss(true);
}

}  // namespace qlgui
