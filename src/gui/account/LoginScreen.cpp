/*
 * Builds the login form: back and login buttons in the navigation bar, account and password
 * fields, and a link to registration. It then probes the network once. loginAction() checks the
 * fields through Account and sends one request at a time through a ScreenRequest. It hands the
 * answer body back to Account, which chooses any alert and whether the user is now logged in; only
 * a LoggedIn result dismisses the screen.
 */
#include "account/LoginScreen.h"

#include "account/Account.h"
#include "account/RegistrationScreen.h"
#include "kit/Alert.h"
#include "kit/FormField.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Style.h"
#include "protocol/NetworkType.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QApplication>


namespace qlgui {

namespace {

// A one-button alert with an empty title, showing the message and button text that Account chose.
void showAlert(QWidget* window, const ql::AccountAlert& alert) {
    Alert::show(window, "", QString::fromStdString(alert.message), {QString::fromStdString(alert.button)}, 0, 0, {});
}

}  // namespace

LoginScreen::LoginScreen(QWidget* parent) : Screen(parent) {
    setTitle("登录");
    auto* back = new PictureButton("back.png", "back_highlit.png");
    back->setFixedSize(51, 31);
    // Back dismisses the presented stack instead of popping, because this screen is presented over
    // others.
    connect(back, &QAbstractButton::clicked, this, [this] { close(); });
    setLeftItem(back);
    auto* login = new PictureButton("login_navRight.png", "login_navRight_highlit.png");
    login->setFixedSize(47, 31);
    login->setAccessibleName(QStringLiteral("登录"));
    connect(login, &QAbstractButton::clicked, this, [this] { loginAction(); });
    setRightItem(login);

    auto* logo = new QLabel(this);
    logo->setScaledContents(true);
    logo->setPixmap(Pictures::pixmap("logo_small.png"));
    logo->setGeometry(68, 103, 184, 147);

    account_ = new FormField("账 号：", "青岚网校账号", "login_up.png", 70, this);
    account_->setGeometry(10, 262, 300, 44);
    auto* line = new QLabel(this);
    line->setScaledContents(true);
    line->setPixmap(Pictures::pixmap("dottedline_320.png"));
    line->setGeometry(10, 306, 300, 1);
    password_ = new FormField("密 码：", "密码", "login_down.png", 70, this);
    password_->setGeometry(10, 307, 300, 44);
    password_->edit()->setEchoMode(QLineEdit::Password);
    // Enter goes from the account to the password, and there logs in.
    account_->setNextField(password_);
    setDefaultButton(login);

    auto* reg = new QPushButton("注册即送精品课程", this);
    reg->setFlat(true);
    reg->setCursor(Qt::PointingHandCursor);
    reg->setFont(Style::font(14));
    reg->setStyleSheet(QString("QPushButton { color: %1; border: none; background: transparent; }").arg(Style::darkGrey().name()));
    auto* shadow = new QGraphicsDropShadowEffect(reg);
    shadow->setColor(Qt::white);
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    reg->setGraphicsEffect(shadow);
    reg->setGeometry(90, 366, 140, 24);
    connect(reg, &QPushButton::clicked, this, [this] { openRegistration(); });
    auto* underline = new QLabel(this);
    underline->setScaledContents(true);
    underline->setPixmap(Pictures::pixmap("dottedline_nomal.png"));
    underline->setGeometry(100, 390, 120, 1);

    // Checked only once, here; a network lost later shows up only as a failed login request.
    checkNetwork();
}

void LoginScreen::checkNetwork() {
    // The network type takes a short probe: ask off the UI thread, answer on it if the screen is
    // still there.
    QPointer<LoginScreen> self = this;
    QThreadPool::globalInstance()->start([self] {
        // Only the exact answer "NONET" raises the alert; any other type passes silently.
        const bool none = ql::NetworkType::current() == "NONET";
        QMetaObject::invokeMethod(
            qApp, [self, none] {
                if (self && none) showAlert(self->window(), ql::Account::noNetworkAlert());
            },
            Qt::QueuedConnection);
    });
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawTiledPixmap(rect(), Pictures::pixmap("detail_bg.png"));
}

void LoginScreen::mousePressEvent(QMouseEvent*) { endEditing(); }

void LoginScreen::endEditing() {
    account_->edit()->clearFocus();
    password_->edit()->clearFocus();
}

void LoginScreen::close() {
    if (auto* stack = navigationStack()) stack->dismiss(true);
}

void LoginScreen::loginAction() {
    endEditing();
    const std::string account = account_->text().toStdString();
    const std::string password = password_->text().toStdString();
    if (auto alert = ql::Account::checkLoginFields(account, password)) {
        showAlert(window(), *alert);
        return;
    }
    // The field check comes first, so a tap during a running login can still show a field alert,
    // but it never sends a second request.
    if (login_.isRunning()) return;  // one login at a time
    login_.load(ql::Account::requestFor(ql::Account::prepareLogin(account, password)),
                [this, account, password](ql::HttpResult result) {
                    if (result.error) {
                        showAlert(window(), ql::Account::networkFailureAlert());
                        return;
                    }
                    auto outcome = ql::Account::applyLoginAnswer(result.response.body, account, password);
                    // An outcome can carry both an alert and a LoggedIn result; the alert is shown
                    // first, and then the screen is dismissed.
                    if (outcome.alert) showAlert(window(), *outcome.alert);
                    if (outcome.result == ql::Account::LoginResult::LoggedIn) close();
                });
}

void LoginScreen::openRegistration() {
    // Registration is presented over the login screen rather than replacing it.
    if (auto* stack = navigationStack()) stack->present(new RegistrationScreen(), true);
}

}  // namespace qlgui
