// The phone's back and enter on a keyboard, offscreen: keys reach the screens the way a focused
// widget (or none) passes them up to the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "GuiWait.h"
#include "kit/Alert.h"
#include "kit/Animations.h"
#include "kit/FormField.h"
#include "kit/NavBarScreen.h"
#include "kit/NavigationStack.h"
#include "kit/PhoneWindow.h"
#include "kit/PictureButton.h"
#include "kit/WebView.h"

using namespace qlgui;

namespace {

struct Phone {
    Phone() {
        Animations::setEnabled(false);
        stack = new NavigationStack(new Screen);
        window.setContent(stack);
        window.show();
        QApplication::setActiveWindow(&window);  // the window's shortcuts work in the active window
    }
    ~Phone() { Animations::setEnabled(true); }
    PhoneWindow window;
    NavigationStack* stack;
};

// A key as it arrives at `target` (the focused widget, or the window when nothing has the focus).
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

TEST(BackKeysTest, BackKeysPopPushedScreensAndDismissPresentedOnes) {
    Phone phone;
    // Each key, from the window (nothing focused) and from a widget on the screen.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
        auto* pushed = new NavBarScreen(QStringLiteral("课程"), QStringLiteral("返回"), std::nullopt);
        phone.stack->push(pushed, false);
        press(&phone.window, key);
        EXPECT_EQ(phone.stack->screens().size(), 1) << key;
    }
    auto* pushed = new NavBarScreen(QStringLiteral("课程"), QStringLiteral("返回"), std::nullopt);
    auto* label = new QPushButton(pushed);
    phone.stack->push(pushed, false);
    press(label, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(phone.stack->screens().size(), 1);

    // The root has nothing to go back to.
    press(&phone.window, Qt::Key_Escape);
    EXPECT_EQ(phone.stack->screens().size(), 1);

    // A screen's own back button decides: this one closes the presented stack it stands on.
    auto* login = new Screen;
    auto* close = new PictureButton(QStringLiteral("back.png"));
    close->resize(51, 31);
    QObject::connect(close, &QAbstractButton::clicked, login, [login] { login->navigationStack()->dismiss(false); });
    login->setLeftItem(close);
    phone.stack->present(login, false);
    phone.stack->presented()->push(new Screen, false);
    press(&phone.window, Qt::Key_Escape);  // the pushed screen of the presented stack goes first
    ASSERT_TRUE(phone.stack->presented());
    EXPECT_EQ(phone.stack->presented()->screens().size(), 1);
    press(&phone.window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(phone.stack->presented());
}

TEST(BackKeysTest, TextFieldsKeepTheirKeysAndSheetsCloseFirst) {
    Phone phone;
    auto* screen = new NavBarScreen(QStringLiteral("反馈"), QStringLiteral("返回"), std::nullopt);
    auto* field = new QLineEdit(QStringLiteral("ab"), screen);
    auto* page = new WebView(screen);
    phone.stack->push(screen, false);

    // Backspace in a text field deletes; the screen stays.
    field->setCursorPosition(2);
    press(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(phone.stack->topScreen(), screen);

    // An open sheet takes the back key: it closes with its cancel button, the screen stays.
    int answer = -2;
    ActionSheet::show(&phone.window, QString(), {QStringLiteral("分享"), QStringLiteral("取消")}, 1, -1,
                      [&answer](int index) { answer = index; });
    ActionSheet* sheet = ActionSheet::visible(&phone.window);
    ASSERT_TRUE(sheet);
    press(sheet, Qt::Key_Escape);
    EXPECT_TRUE(qltest::runUntil([&] { return answer == 1; }));
    EXPECT_EQ(phone.stack->topScreen(), screen);

    // A page does not keep Alt+Left for a history of its own.
    press(page, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(phone.stack->screens().size(), 1);
}

TEST(BackKeysTest, EnterPressesTheFormsMainButtonAfterItsFields) {
    Phone phone;
    auto* form = new Screen;
    auto* account = new FormField(QStringLiteral("账 号："), QString(), QString(), 70, form);
    auto* password = new FormField(QStringLiteral("密 码："), QString(), QString(), 70, form);
    account->setNextField(password);
    auto* submit = new PictureButton(QStringLiteral("login_navRight.png"));
    submit->resize(47, 31);
    int submitted = 0;
    QObject::connect(submit, &QAbstractButton::clicked, [&submitted] { ++submitted; });
    form->setRightItem(submit);
    form->setDefaultButton(submit);
    phone.stack->push(form, false);
    QApplication::setActiveWindow(&phone.window);

    // Enter in the first field goes on to the next one; in the last it submits, once.
    account->edit()->setFocus();
    press(account->edit(), Qt::Key_Return);
    EXPECT_EQ(submitted, 0);
    EXPECT_EQ(QApplication::focusWidget(), password->edit());
    press(password->edit(), Qt::Key_Enter);
    EXPECT_EQ(submitted, 1);
    press(&phone.window, Qt::Key_Return);
    EXPECT_EQ(submitted, 2);
    // A screen reader names a field by its label.
    EXPECT_EQ(password->edit()->accessibleName(), QStringLiteral("密码："));

    // A disabled button is not pressed.
    submit->setEnabled(false);
    press(&phone.window, Qt::Key_Return);
    EXPECT_EQ(submitted, 2);
}
