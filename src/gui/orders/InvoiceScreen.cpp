/*
 * Edits the invoice head in one field prefilled with the current head. Done, from the button or
 * Return, checks the trimmed text, emits finished with it and pops the screen; back emits finished
 * with no value.
 */
#include "orders/InvoiceScreen.h"

#include "kit/Alert.h"
#include "kit/FormField.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "orders/FormCard.h"

#include <QLineEdit>

namespace qlgui {

InvoiceScreen::InvoiceScreen(const QString& head, QWidget* parent)
    : NavBarScreen(QStringLiteral("发票信息"), QString(), std::nullopt, parent),
      head_(new FormField(QStringLiteral("发票抬头："), QStringLiteral("个人或单位名称"), QString(),
                            FormCard::kLabelWidth, this)) {
    setObjectName("InvoiceScreen");
    setPageName(QStringLiteral("订单填写"));
    done_ = setDoneButton([this] { done(); });
    head_->setGeometry(FormCard::kLeft, FormCard::kTop, FormCard::kWidth, FormCard::kRowHeight);
    head_->edit()->setText(head);
    connect(head_->edit(), &QLineEdit::returnPressed, this, &InvoiceScreen::done);
}

void InvoiceScreen::done() {
    // Trimmed, so a head made only of spaces counts as empty and gets the alert.
    const QString head = head_->text().trimmed();
    if (head.isEmpty()) {
        Alert::show(window(), QString(), QStringLiteral("请填写完整信息"), {QStringLiteral("好")}, 0, 0, {});
        return;
    }
    // Emitted before the pop, so the form updates its head as this screen leaves.
    emit finished(head);
    if (auto* stack = navigationStack()) stack->pop(true);
}

void InvoiceScreen::backTapped() {
    // Sends the absence first, so the form can turn its invoice off; then it leaves the way a
    // normal back does.
    emit finished(std::nullopt);
    NavBarScreen::backTapped();
}

// One card row, matching the single field placed at the card's top.
void InvoiceScreen::paintEvent(QPaintEvent*) { FormCard::paint(this, 1); }

}  // namespace qlgui
