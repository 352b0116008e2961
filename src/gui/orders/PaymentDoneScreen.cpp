/*
 * Shows a paid order's number and amount with two ways on: to my courses through the navigator, or
 * back by dismissing this screen, which the done button also does.
 */
#include "orders/PaymentDoneScreen.h"

#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"

#include <QLabel>

namespace qlgui {

namespace {

// Makes a plain-text label at x 20, 280 wide and `size + 14` high. For example, size 15 gives 29,
// the height the value labels keep when they are moved.
QLabel* label(QWidget* parent, const QString& text, int y, int size, bool bold, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setGeometry(20, y, 280, size + 14);
    l->setFont(Style::font(size, bold));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

PictureButton* button(QWidget* parent, const QString& title, int y) {
    auto* b = new PictureButton("subOrder.png", "button_login_active.png", parent);
    b->setGeometry(40, y, 240, 44);
    b->setText(title);
    b->setFont(Style::font(16));
    return b;
}

}  // namespace

PaymentDoneScreen::PaymentDoneScreen(const std::string& orderParams, const ql::PaymentOrder& order, QWidget* parent)
    : NavBarScreen(QStringLiteral("支付完成"), std::nullopt, std::nullopt, parent), orderParams_(orderParams) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("PaymentDoneScreen");
    setDoneButton([this] { close(); });

    label(this, QStringLiteral("支付成功"), 40, 22, true, Style::success())->setAlignment(Qt::AlignCenter);
    label(this, QStringLiteral("订单号："), 110, 15, false, Style::darkGrey());
    number_ = label(this, QString::fromStdString(order.orderNumber), 110, 15, true, Qt::black);
    // Moved to x 100 so the number sits on the caption's row, to the right of "订单号：" rather than
    // over it.
    number_->setGeometry(100, 110, 200, 29);
    label(this, QStringLiteral("支付金额："), 145, 15, false, Style::darkGrey());
    amount_ = label(this, QStringLiteral("￥%1").arg(QString::fromStdString(order.amount)), 145, 15, true, Style::amountRed());
    amount_->setGeometry(100, 145, 200, 29);
    label(this, QStringLiteral("课程已加入我的课程，现在就可以开始学习。"), 190, 13, false, Style::grey())->setWordWrap(true);

    // The buttons are owned by the screen and reached only through their clicked connections; 继续购物
    // dismisses just as the done button does.
    connect(button(this, QStringLiteral("去我的课程"), 250), &QAbstractButton::clicked, this, [this] { openMyCourses(); });
    connect(button(this, QStringLiteral("继续购物"), 306), &QAbstractButton::clicked, this, [this] { close(); });
}

QString PaymentDoneScreen::numberText() const { return number_->text(); }
QString PaymentDoneScreen::amountText() const { return amount_->text(); }

void PaymentDoneScreen::openMyCourses() {
    // Without a navigator the tap does nothing.
    if (auto* to = navigator()) to->open(this, Navigator::Place::MyCourses);
}

void PaymentDoneScreen::close() {
    if (auto* stack = navigationStack()) stack->dismiss(true);
}

}  // namespace qlgui
