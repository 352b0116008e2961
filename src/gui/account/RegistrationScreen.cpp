/*
 * Builds the registration form: four fields stacked 44 points apart in a rounded panel, a back
 * button that dismisses the presented stack, and a submit button that is also the default button.
 * submit() sends all four fields to Account in one request, one request at a time, and leaves
 * Account to judge the answer; the form is not checked here before sending. A successful
 * registration posts a notification to the rest of the app.
 */
#include "account/RegistrationScreen.h"

#include "account/Account.h"
#include "kit/Alert.h"
#include "kit/FormField.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Style.h"
#include "platform/NotificationCenter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace qlgui {

RegistrationScreen::RegistrationScreen(QWidget* parent) : Screen(parent) {
    setTitle("注册");
    auto* back = new PictureButton("back.png", "back_highlit.png");
    back->setFixedSize(51, 31);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (auto* stack = navigationStack()) stack->dismiss(true);
    });
    setLeftItem(back);
    auto* send = new PictureButton("rightButton.png", {});
    send->setText("提交");
    send->setFixedSize(80, 28);
    connect(send, &QAbstractButton::clicked, this, [this] { submit(); });
    setRightItem(send);
    setDefaultButton(send);

    // The form panel, its corners cut to a radius of 8.
    panel_ = new QWidget(this);
    panel_->setGeometry(10, 30, 300, 176);
    QPainterPath round;
    round.addRoundedRect(QRectF(0, 0, 300, 176), 8, 8);
    // The mask is a polygon taken from the rounded path, so the corners are cut with hard edges
    // rather than antialiased.
    panel_->setMask(QRegion(round.toFillPolygon().toPolygon()));
    username_ = new FormField("用户名", "至少六位", "login_up.png", 80, panel_);
    password_ = new FormField("密  码", "密码", "Profile_center.png", 80, panel_);
    email_ = new FormField("邮  箱", "常用电子邮箱", "Profile_center.png", 80, panel_);
    repassword_ = new FormField("确认密码", "再次输入密码", "login_down.png", 80, panel_);
    // Four 44-point rows fill the 176-point panel exactly: y runs 0, 44, 88, 132.
    int y = 0;
    for (auto* f : {username_, password_, email_, repassword_}) {
        f->setGeometry(0, y, 300, 44);
        y += 44;
    }
    password_->edit()->setEchoMode(QLineEdit::Password);
    repassword_->edit()->setEchoMode(QLineEdit::Password);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    username_->setNextField(password_);
    password_->setNextField(email_);
    // The chain ends at the confirm field, where the default button takes Enter.
    email_->setNextField(repassword_);
}

void RegistrationScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawTiledPixmap(rect(), Pictures::pixmap("detail_bg.png"));
}

void RegistrationScreen::mousePressEvent(QMouseEvent*) { endEditing(); }

void RegistrationScreen::endEditing() {
    for (auto* f : {username_, password_, email_, repassword_}) f->edit()->clearFocus();
}

void RegistrationScreen::resetForm() {
    for (auto* f : {username_, password_, email_, repassword_}) f->edit()->clear();
}

void RegistrationScreen::submit() {
    // A tap during a running request is ignored before the fields are even read.
    if (registration_.isRunning()) return;
    ql::RegistrationForm form{username_->text().toStdString(), password_->text().toStdString(),
                              email_->text().toStdString(), repassword_->text().toStdString()};
    registration_.load(ql::Account::requestFor(ql::Account::prepareRegistration(form)), [this](ql::HttpResult result) {
        // Taken when the answer arrives, so alerts go to the screen's window at that moment.
        QWidget* win = window();
        if (result.error) {
            auto alert = ql::Account::networkFailureAlert();
            Alert::show(win, "", QString::fromStdString(alert.message), {QString::fromStdString(alert.button)}, 0, 0, {});
            return;
        }
        auto outcome = ql::Account::applyRegistrationAnswer(result.response.body);
        // Focus leaves the fields only on success; after a failure the typed values stay for
        // correction.
        if (outcome.registered) endEditing();
        // The alert is shown before the notification is posted, so it is already up when the fresh
        // main frame is built.
        if (outcome.alert)
            Alert::show(win, "", QString::fromStdString(outcome.alert->message),
                        {QString::fromStdString(outcome.alert->button)}, 0, 0, {});
        // The app answers by building a fresh main frame over everything, this screen included.
        if (outcome.registered) ql::NotificationCenter::defaultCenter().post("QLRegisterSuccessfulNotification", this);
    });
}

}  // namespace qlgui
