/*
 * Shows the user's orders, split into unpaid and paid by a two-part switch and paged from the main
 * host's order.php. A touch on the switch posts a notification that chooseKind observes; each
 * choice resets paging, clears the orders and sends the first page again. The first page shows
 * from storage when available and then fresh, and paging advances only on fresh answers. Reaching
 * the last row fetches the next page, and a failure shows a message with a reload button. A
 * Checkout listener redraws the list when the payment state of one of its orders changes.
 */
#include "orders/OrderListScreen.h"

#include "api/Endpoints.h"
#include "kit/CentreLabel.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/SegmentedControl.h"
#include "kit/Style.h"
#include "kit/WaitingView.h"
#include "orders/OrderDetailsScreen.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

#include <QLabel>

namespace qlgui {

// params_ starts with no order kind. Each page request appends its page part to params_ at call
// time, so a new choice applies to later pages.
OrderListScreen::OrderListScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("我的订单"), QString(), std::nullopt, parent),
      params_(ql::orderListParams(ql::Preferences::standard().stringForKey("True_userid"), std::nullopt)),
      pages_(ql::Host::Main, "order.php", [this](const std::string& pagePart) { return params_ + pagePart; }),
      switch_(new SegmentedControl({{QStringLiteral("未支付"), {}, "button_qq_01.png", "button_order_ss_01.png"},
                                    {QStringLiteral("已支付"), {}, "button_qq_02.png", "button_order_ss_02.png"}},
                                   this)),
      list_(new GroupedList(this)) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("OrderListScreen");
    setPageName(QStringLiteral("订单列表"));
    switch_->setFont(Style::font(13));
    switch_->setTitleColours(Qt::black, Style::grey());
    // The switch tells whoever lists orders for it; a touch on the chosen half loads it again.
    connect(switch_, &SegmentedControl::touched, this, [this](int index) {
        ql::Notification n;
        n.name = kSwitchNotification;
        n.object = switch_;
        // The index travels as text and the observer reads it back with atoi; any value other than
        // 0 or 1 is then ignored by chooseKind.
        n.objectText = std::to_string(index);
        ql::NotificationCenter::defaultCenter().post(n);
    });
    // Only notifications whose object is this switch reach the observer.
    switchObserver_ = ql::NotificationCenter::defaultCenter().addObserver(
        kSwitchNotification, [this](const ql::Notification& n) { chooseKind(std::atoi(n.objectText.c_str())); }, switch_);
    // Hidden until showList finds orders.
    list_->hide();
    list_->setLastRowHandler([this] { lastRowShown(); });
    checkoutListener_ = ql::Checkout::shared().listen([this](const std::string& number, ql::Checkout::PaymentState) {
        // Redraws only when the changed order is in this list, so its button picture follows the
        // new state.
        for (const auto& order : orders_)
            if (order.orderNumber == number) return showList();
    });
    showWaiting();
    send();
}

OrderListScreen::~OrderListScreen() { pages_.cancel(); }

// The first page shows from storage at once when it was seen before, then fresh.
void OrderListScreen::send() {
    // Remembered so the answer knows whether it replaces the list or extends it.
    pageAsked_ = pages_.page();
    // Later pages go straight to the network.
    if (pageAsked_ > 1) return pages_.send(this);
    // The marker is made once, placed below the switch.
    if (!marker_) marker_ = new OfflineMarker(this, kSwitchHeight);
    // givingStored_ is true while the stored answer is handed on, so getJson does not advance the
    // paging for it.
    pages_.sendStoredFirst(this, {ql::Host::Main},
                           marker_->events({.stored = [this] { givingStored_ = true; },
                                            .fresh = [this] { givingStored_ = false; },
                                            .failed = [this] { givingStored_ = false; }}));
}

void OrderListScreen::lastRowShown() {
    // Skipped while loading, while a reload button exists, or while page() is still below 2.
    if (isLoading() || reload_ || pages_.page() < 2) return;
    send();
    list_->setFooterLoading(true);
}

void OrderListScreen::chooseKind(int index) {
    if (index != 0 && index != 1) return;
    // Sets the switch too, since the selection may come from the notification and not from a
    // touch.
    switch_->setSelectedIndex(index);
    params_ = ql::orderListParams(ql::Preferences::standard().stringForKey("True_userid"),
                                  index == 0 ? ql::OrderKind::Unpaid : ql::OrderKind::Paid);
    // The answer of an earlier choice must never fill this one.
    pages_.restart();
    orders_.clear();
    // Empties the shown list at once, before the new answer comes.
    showList();
    clearMessage();
    showWaiting();
    send();
}

void OrderListScreen::showWaiting() {
    if (!waiting_) waiting_ = new WaitingView(this);
    // The switch stays in reach: the other list can be chosen while this one loads.
    switch_->raise();
}

// The paging follows the fresh answers only.
void OrderListScreen::getJson(const std::optional<nlohmann::json>& answer) {
    // A missing answer is handed to advance as well; what it does with one is up to pages_.
    if (!givingStored_) pages_.advance(answer);
}

void OrderListScreen::getArray(const std::optional<ql::RecordList>& items) {
    delete waiting_;
    list_->setFooterLoading(false);
    // The first page replaces the list; each later one adds to it.
    if (pageAsked_ == 1) orders_.clear();
    // A missing list adds nothing, so a first page without items leaves the list empty and shows
    // the message.
    if (items)
        for (const auto& entry : ql::recordsOf<ql::RawEntry>(*items)) orders_.push_back(ql::OrderEntry::fromJson(entry));
    showList();
    // The empty message differs between a signed-in user and a user who is not signed in.
    if (orders_.empty()) {
        showMessage(ql::LoginState::isLoggedIn() ? QStringLiteral("没有查询到该分类下的订单数据.") : QStringLiteral("您尚未登录"));
        return;
    }
    clearMessage();
}

void OrderListScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    delete waiting_;
    list_->setFooterLoading(false);
    // A later page that fails keeps the orders shown: reaching the end asks again.
    if (pageAsked_ > 1 && !orders_.empty()) return;
    showMessage(QStringLiteral("数据请求失败,请稍后重试!"));
    // A reload button made earlier and not yet deleted is kept, so repeated failures add no second
    // one.
    if (reload_) return;
    reload_ = new PictureButton(QStringLiteral("email_yellow.png"), QString(), this);
    reload_->setGeometry(100, 215, 120, 34);
    // Clears the message and the button first, then waits and sends the same page again.
    connect(reload_, &QAbstractButton::clicked, this, [this] {
        clearMessage();
        showWaiting();
        send();
    });
    reload_->show();
}

void OrderListScreen::showMessage(const QString& text) {
    // Made once and reused with the new text.
    if (!message_) message_ = makeCentreLabel(this, text);
    message_->setText(text);
    message_->show();
    message_->raise();
}

void OrderListScreen::clearMessage() {
    delete message_;
    if (reload_) {
        reload_->hide();
        // The deletion is deferred because the click that triggered it may still be running.
        reload_->deleteLater();  // it may be in the middle of its own click
    }
}

void OrderListScreen::showList() {
    std::vector<GroupedList::Section> sections;
    // The buttons are rebuilt with the list; statusButtons_ gets one entry per order, null when
    // there is no picture.
    statusButtons_.clear();
    for (size_t i = 0; i < orders_.size(); ++i) {
        const ql::OrderEntry& order = orders_[i];
        GroupedList::Section section;
        GroupedList::Row number;
        number.title = QStringLiteral("订单号:");
        number.detail = QString::fromStdString(order.orderNumber);
        section.push_back(number);
        for (const auto& course : order.courses) {
            GroupedList::Row row;
            row.title = QString::fromStdString(course.name);
            row.titleFont = Style::font(13, true);
            section.push_back(row);
        }
        GroupedList::Row last;
        last.title = QStringLiteral("提交时间：%1\n应付金额：￥%2")
                         .arg(QString::fromStdString(order.addTime), QString::fromStdString(order.moneyTotal));
        last.titleFont = Style::font(12);
        last.height = 80;
        // A payment finished through Checkout shows Order_info.png whatever status the answer
        // listed.
        const bool paidHere = ql::Checkout::shared().state(order.orderNumber) == ql::Checkout::PaymentState::Paid;
        const std::string picture = paidHere ? "Order_info.png" : ql::orderStatusLook(order.status).listButton;
        PictureButton* button = nullptr;
        // An empty picture name means the order's last row gets no button.
        if (!picture.empty()) {
            button = new PictureButton(QString::fromStdString(picture));
            button->setFixedSize(96, 32);
            // Every button opens that order's details by its index in orders_.
            connect(button, &QAbstractButton::clicked, this, [this, i] { openOrderAt(static_cast<int>(i)); });
            last.accessory = button;
        }
        // Pushed for every order, so the index into statusButtons_ matches the index into orders_.
        statusButtons_.emplace_back(button);
        section.push_back(last);
        sections.push_back(std::move(section));
    }
    list_->setSections(std::move(sections));
    list_->setVisible(!orders_.empty());
}

PictureButton* OrderListScreen::statusButton(int index) const {
    // An index out of range gives null.
    return index >= 0 && index < static_cast<int>(statusButtons_.size()) ? statusButtons_[static_cast<size_t>(index)].data()
                                                                         : nullptr;
}

void OrderListScreen::openOrderAt(int index) {
    if (index < 0 || index >= static_cast<int>(orders_.size())) return;
    // The details screen is opened by the order's id, not by its number.
    if (auto* stack = navigationStack())
        stack->push(new OrderDetailsScreen(QString::fromStdString(orders_[static_cast<size_t>(index)].orderId)), true);
}

void OrderListScreen::resizeEvent(QResizeEvent*) {
    // The switch stays fixed at the top and the list fills the space below it.
    switch_->setGeometry(0, 0, width(), kSwitchHeight);
    list_->setGeometry(0, kSwitchHeight, width(), height() - kSwitchHeight);
    // Kept above the waiting view and the messages that cover the screen.
    switch_->raise();
}

}  // namespace qlgui
