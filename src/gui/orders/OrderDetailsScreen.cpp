/*
 * Loads one order by id from the main host's order_info.php, showing a waiting view until the
 * answer comes. It then builds a grouped list of the order's details and a bottom amount bar. The
 * first non-empty answer fixes the order for the screen's life, and later answers are ignored. An
 * empty answer shows a centred label, and a failure before any order offers a reload button that
 * sends again. A Checkout listener refreshes the bar's button when this order's payment state
 * changes, and the bar's action starts client payment through PaymentFlow.
 */
#include "orders/OrderDetailsScreen.h"

#include "api/Endpoints.h"
#include "kit/AmountBar.h"
#include "kit/CentreLabel.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/PictureButton.h"
#include "kit/ReloadButton.h"
#include "kit/WaitingView.h"
#include "orders/PaymentFlow.h"
#include "platform/Preferences.h"

#include <QLabel>

namespace qlgui {

namespace {

// Builds a plain list row; the default height of 40 is raised to 43 for a few rows below.
GroupedList::Row row(const QString& title, const QString& detail = {}, int height = 40) {
    GroupedList::Row r;
    r.title = title;
    r.detail = detail;
    r.height = height;
    return r;
}

GroupedList::Row header(const QString& caption) { return GroupedList::Row::headerRow(caption, 30); }

// Converts the order's std::string fields for display, read as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

OrderDetailsScreen::OrderDetailsScreen(const QString& orderId, QWidget* parent)
    : NavBarScreen(QStringLiteral("订单详情"), QString(), std::nullopt, parent), orderId_(orderId) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("OrderDetailsScreen");
    setPageName(QStringLiteral("订单列表"));
    // Covers the screen while the first request runs; both answer handlers delete it.
    waiting_ = new WaitingView(this);
    send();
    // Only this order's number matters; before the order has come, order_ is empty and every event
    // is ignored.
    checkoutListener_ = ql::Checkout::shared().listen([this](const std::string& number, ql::Checkout::PaymentState) {
        if (order_ && number == order_->orderNumber) showPaymentState();
    });
}

void OrderDetailsScreen::send() {
    // The order is asked for with the stored True_userid together with the screen's order id.
    request_.send(this, ql::Endpoints::apiUrl(
        ql::Host::Main, "order_info.php",
        ql::Endpoints::orderInfoParams(ql::Preferences::standard().stringForKey("True_userid"), orderId_.toStdString())));
}

void OrderDetailsScreen::getArray(const std::optional<ql::RecordList>& items) {
    // waiting_ is a QPointer, so it is null once deleted, and deleting it again does nothing.
    delete waiting_;
    // A missing list and an empty list are handled the same way.
    const auto entries = items ? ql::recordsOf<ql::RawEntry>(*items) : std::vector<ql::RawEntry>{};
    if (entries.empty()) {
        // The label is made once and only while no order is shown, so repeated empty answers add
        // no second label.
        if (!order_ && !empty_) empty_ = makeCentreLabel(this, QStringLiteral("该课程还没有课件"));
        return;
    }
    // The amounts and the status stay those of the first answer while the screen is open.
    if (order_) return;
    // Only the first entry is used; any others in the answer are dropped.
    order_ = ql::OrderEntry::fromJson(entries.front());
    build();
}

void OrderDetailsScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    delete waiting_;
    // Nothing to show yet: the user can ask again.
    if (order_ || reload_) return;
    // The button's action puts up a new waiting view and sends the same request again.
    reload_ = new ReloadButton(this, [this] {
        waiting_ = new WaitingView(this);
        send();
    });
}

// Sections are pushed in the order of the header's Section enum: person, sum, order, courses,
// payment, invoice.
void OrderDetailsScreen::build() {
    const ql::OrderEntry& order = *order_;
    std::vector<GroupedList::Section> sections;
    sections.push_back({header(QStringLiteral("个人信息")), row(QStringLiteral("姓名：%1").arg(q(order.consignee))),
                        row(QStringLiteral("地址：%1").arg(q(order.address))), row(QStringLiteral("邮箱：%1").arg(q(order.email))),
                        row(QStringLiteral("电话：%1").arg(q(order.phone)), {}, 43)});
    sections.push_back({header(QStringLiteral("结算信息")),
                        row(QStringLiteral("商品价格："), QStringLiteral("￥%1").arg(q(order.goodsPrice())), 43),
                        row(QStringLiteral("优惠："), QStringLiteral("￥%1").arg(q(order.deliverCharge)))});
    sections.push_back({header(QStringLiteral("订单信息")), row(QStringLiteral("订单号："), q(order.orderNumber)),
                        row(QStringLiteral("订单状态："), q(order.status))});
    GroupedList::Section courses{header(QStringLiteral("商品详情"))};
    // Each row captures its index, so tapping row i opens course i through openCourseAt, which
    // checks the range again.
    for (size_t i = 0; i < order.courses.size(); ++i) {
        GroupedList::Row course = row(q(order.courses[i].name));
        course.chevron = true;
        course.tapped = [this, i] { openCourseAt(static_cast<int>(i)); };
        courses.push_back(course);
    }
    sections.push_back(courses);
    // The payment type is shown as a single checked row, not as a choice.
    GroupedList::Row payment = row(q(ql::paymentTypeName(order.paymentType)));
    payment.picture = QStringLiteral("checkMark.png");
    sections.push_back({header(QStringLiteral("支付方式")), payment});
    GroupedList::Section invoice{header(QStringLiteral("发票信息"))};
    // Without an invoice head the section keeps only its header.
    if (!order.invoiceHead.empty()) invoice.push_back(row(QStringLiteral("发票抬头：%1").arg(q(order.invoiceHead))));
    sections.push_back(invoice);

    // list_ and bar_ are created only here; the early return in getArray keeps build from running
    // a second time.
    list_ = new GroupedList(this);
    list_->setSections(std::move(sections));
    list_->show();

    bar_ = new AmountBar(QStringLiteral("应付金额："), q(ql::orderStatusLook(order.status).detailsTitle), this);
    bar_->setStrip(QStringLiteral("tmall_bg_Detail_bar.png"));
    bar_->setAmount(QStringLiteral("￥%1").arg(q(order.moneyTotal)));
    connect(bar_, &AmountBar::actionTriggered, this, &OrderDetailsScreen::payTapped);
    bar_->show();
    // May replace the status title set on the button just above with the paid label.
    showPaymentState();
    // Called directly so the new list and bar get their geometry without waiting for a real
    // resize.
    resizeEvent(nullptr);
}

void OrderDetailsScreen::showPaymentState() {
    // Nothing to do before build or for a status that does not continue payment; bar_ is set only
    // after order_ is.
    if (!bar_ || !ql::orderStatusLook(order_->status).continuesPayment) return;
    const bool paid = ql::Checkout::shared().state(order_->orderNumber) == ql::Checkout::PaymentState::Paid;
    // A paid order gets the paid label and a disabled button, so a tap cannot start a second
    // payment.
    bar_->actionButton()->setText(paid ? QStringLiteral("已支付") : q(ql::orderStatusLook(order_->status).detailsTitle));
    bar_->actionButton()->setEnabled(!paid);
}

void OrderDetailsScreen::payTapped() {
    if (!order_ || !ql::orderStatusLook(order_->status).continuesPayment) return;
    // Only the Unpaid state starts a payment, so a payment that is under way or finished is not
    // started again.
    if (ql::Checkout::shared().state(order_->orderNumber) != ql::Checkout::PaymentState::Unpaid) return;
    // The handoff is kept in a member, so it lives with the screen; a later tap replaces it.
    handoff_ = PaymentFlow::payWithClient(this, {order_->orderNumber, order_->moneySum});
}

void OrderDetailsScreen::openCourseAt(int index) {
    // Checks the index because the method is public and may run before the order has come.
    if (!order_ || index < 0 || index >= static_cast<int>(order_->courses.size())) return;
    if (auto* to = navigator()) to->openCourseDetails(this, q(order_->courses[static_cast<size_t>(index)].number));
}

void OrderDetailsScreen::resizeEvent(QResizeEvent*) {
    // Before build there is no list or bar to place.
    if (!list_) return;
    // The list takes the height above the bar, and the bar sits at the bottom edge.
    list_->setGeometry(0, 0, width(), height() - AmountBar::kHeight);
    bar_->setGeometry(0, height() - AmountBar::kHeight, width(), AmountBar::kHeight);
}

}  // namespace qlgui
