/*
 * Builds six labelled fields in one column, fills them from the account and then from earlier
 * input, and on done checks the person data and hands it back. Only name, address, zip code and
 * mobile leave the screen; telephone and e-mail are shown and can be edited, but done never reads
 * them.
 */
#include "orders/PersonInfoScreen.h"

#include "kit/Alert.h"
#include "kit/FormField.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "orders/FormCard.h"

#include <QLineEdit>

namespace qlgui {

namespace {

// A missing account value shows as an empty field.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

}  // namespace

PersonInfoScreen::PersonInfoScreen(const std::optional<ql::AccountInfo>& account,
                                   const std::optional<ql::PersonInfo>& typed, QWidget* parent)
    : NavBarScreen(QStringLiteral("个人信息"), QString(), std::nullopt, parent) {
    setObjectName("PersonInfoScreen");
    setPageName(QStringLiteral("订单填写"));
    done_ = setDoneButton([this] { done(); });

    const QString labels[] = {QStringLiteral("姓　　名："), QStringLiteral("详细地址："), QStringLiteral("邮　　编："),
                              QStringLiteral("手 机 号："), QStringLiteral("电　　话："), QStringLiteral("电子邮箱：")};
    const QString placeholders[] = {QStringLiteral("收货人姓名"),  QStringLiteral("省市区及街道门牌"),
                                    QStringLiteral("六位数字"),    QStringLiteral("手机号码"),
                                    QStringLiteral("选填"),        QStringLiteral("选填")};
    // The label array, the placeholder array and the enum share one order, so index i is both the
    // field and its row. Each edit follows the one above it in tab order.
    for (int i = 0; i < FieldCount; ++i) {
        fields_[i] = new FormField(labels[i], placeholders[i], QString(), FormCard::kLabelWidth, this);
        fields_[i]->setGeometry(FormCard::kLeft, FormCard::kTop + i * FormCard::kRowHeight, FormCard::kWidth,
                                FormCard::kRowHeight);
        if (i > 0) setTabOrder(fields_[i - 1]->edit(), fields_[i]->edit());
    }
    fields_[ZipCode]->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    fields_[Mobile]->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields_[Telephone]->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields_[Email]->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    if (account) {
        fields_[Name]->edit()->setText(text(account->name));
        fields_[Address]->edit()->setText(text(account->address));
        fields_[ZipCode]->edit()->setText(text(account->zipCode));
        fields_[Mobile]->edit()->setText(text(account->mobile));
        fields_[Telephone]->edit()->setText(text(account->telephone));
        fields_[Email]->edit()->setText(text(account->email));
    }
    // What the user typed for this order before wins over the account's data.
    if (typed) {
        // Only the four fields that PersonInfo holds are overwritten; telephone and e-mail keep
        // the account's values.
        fields_[Name]->edit()->setText(QString::fromStdString(typed->name));
        fields_[Address]->edit()->setText(QString::fromStdString(typed->address));
        fields_[ZipCode]->edit()->setText(QString::fromStdString(typed->zipCode));
        fields_[Mobile]->edit()->setText(QString::fromStdString(typed->mobile));
    }
    for (FormField* f : fields_) f->edit()->setCursorPosition(0);  // long texts show their beginning
}

void PersonInfoScreen::done() {
    // Trimmed, so surrounding spaces never reach the order.
    const auto value = [this](Field f) { return fields_[f]->text().trimmed().toStdString(); };
    const ql::PersonInfo person{value(Name), value(Address), value(ZipCode), value(Mobile)};
    if (!person.complete()) {
        // The screen stays open with what was typed, so the user can finish it.
        Alert::show(window(), QString(), QStringLiteral("请填写完整信息"), {QStringLiteral("好")}, 0, 0, {});
        return;
    }
    // Emitted before the pop, and only when complete() accepts the data.
    emit completed(person);
    if (auto* stack = navigationStack()) stack->pop(true);
}

// The card behind the rows is drawn for all six fields.
void PersonInfoScreen::paintEvent(QPaintEvent*) { FormCard::paint(this, FieldCount); }

}  // namespace qlgui
