/*
 * The screen reads its text area on submit and rejects blank text with an alert. Otherwise it
 * composes a mail from the text, the user id when logged in and the current time, and hands it to
 * a ScreenRequest that reports back through delivered(). Success shows an alert and pops the
 * screen; failure shows an alert and leaves the screen as it is.
 */
#include "account/FeedbackScreen.h"

#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"
#include "kit/TextArea.h"
#include "mail/FeedbackMail.h"
#include "mail/MailDelivery.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

#include <QLabel>

#include <ctime>

namespace qlgui {

FeedbackScreen::FeedbackScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("意见反馈"), QString(), std::nullopt, parent), input_(new TextArea(this)) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setPageName(QStringLiteral("设置"));
    auto* welcome = new QLabel(QStringLiteral("欢迎您提出宝贵意见和反馈，您留下的每个字都将改善我们的软件"), this);
    welcome->setGeometry(15, 10, 300, 40);
    welcome->setWordWrap(true);
    welcome->setFont(Style::font(16));
    welcome->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Style::grey().name()));
    input_->setGeometry(15, 64, 290, 134);
    input_->setAccessibleName(QStringLiteral("意见反馈"));
    auto* button = new PictureButton(QStringLiteral("email_submit.png"), {}, this);
    button->setGeometry(100, 210, 120, 34);
    submit_ = button;
    connect(button, &QAbstractButton::clicked, this, &FeedbackScreen::submit);
}

// True while the ScreenRequest still holds a delivery; submit() ignores taps during that time.
bool FeedbackScreen::sending() const { return delivery_.isRunning(); }

void FeedbackScreen::submit() {
    if (delivery_.isRunning()) return;  // one message at a time
    const std::string typed = input_->toPlainText().toStdString();
    if (ql::isBlankFeedback(typed)) {
        Alert::show(window(), QString(), QString::fromUtf8(ql::kFeedbackBlankMessage), {QStringLiteral("确定")}, 0, 0, {});
        return;
    }
    // Guests send with an empty user; a logged-in user's id is read from preferences under
    // "userid".
    const std::string user = ql::LoginState::isLoggedIn() ? ql::Preferences::standard().stringForKey("userid") : std::string();
    const ql::MailSettings settings = ql::MailSettings::current();
    auto message = ql::composeFeedback(settings, typed, user, std::time(nullptr));
    // A message that cannot be composed is treated as a failed delivery, so the user sees the same
    // alert and keeps the typed text.
    if (!message) return delivered(false);
    delivery_.deliver(settings, std::move(*message), [this](const ql::MailResult& result) { delivered(result.ok); });
}

void FeedbackScreen::delivered(bool ok) {
    if (!ok) {
        // The text stays for another try.
        Alert::show(window(), QString(), QString::fromUtf8(ql::kFeedbackFailedMessage), {QStringLiteral("确定")}, 0, 0, {});
        return;
    }
    Alert::show(window(), QString(), QString::fromUtf8(ql::kFeedbackSentMessage), {QStringLiteral("确定")}, 0, 0, {});
    // The screen leaves only after a successful send, once the alert is already up.
    if (auto* stack = navigationStack()) stack->pop(true);
}

void FeedbackScreen::mousePressEvent(QMouseEvent*) {
    // A touch outside the text closes the keyboard.
    input_->clearFocus();
}

}  // namespace qlgui
