#pragma once
// Sharing to QQ and the microblog, for one screen: the article view and the settings each make
// one when they are built, and it lives as long as the screen. It builds the screen's own QQ and
// microblog clients (giving the microblog a whole stored sign-in), runs the article view's two
// share flows and the settings' two switches, and shows the services' sign-in pages as a screen
// pushed on the screen's navigation stack.
//
// Sharing to QQ: the stored token is taken as the sign-in (with an expiry far ahead) and its open
// id asked for; with a valid sign-in the article is shared, otherwise the QQ sign-in page comes
// first. The service's answer says "成功"/"分享成功", or "失败"/"分享失败", whose dismissal signs
// out and opens the sign-in page again (a successful sign-in shares once more). A service out of
// reach says "失败"/"无网络连接，请设置网络".
//
// Posting to the microblog: with a valid sign-in the microblog text is posted, otherwise the
// sign-in page comes first and its sign-in is stored. "成功"/"分享成功" only when the post went
// through; a refused post says "失败"/"分享失败" (and a refused token ends the stored sign-in,
// so that the next post signs in again). A cancelled sign-in, or a service out of reach, says
// nothing.

#include "kit/ArticleShare.h"
#include "kit/AuthorisationScreen.h"
#include "share/MicroblogClient.h"
#include "share/QqClient.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace qlgui {

class Screen;

class ShareServices : public QObject {
    Q_OBJECT
public:
    explicit ShareServices(Screen* screen);
    ~ShareServices() override;

    // The article view's share sheet hands the chosen service and the article here.
    void share(ShareTarget target, const ArticleShare& article);
    void shareToQq(const ArticleShare& article);
    void postToMicroblog(const ArticleShare& article);

    // The settings' switches. On while "SinaWeiboAuthData" / "access_token" is stored.
    bool microblogOn() const;
    bool qqOn() const;
    // On: the service's sign-in page; a sign-in is stored (the microblog's as "SinaWeiboAuthData",
    // QQ's as "access_token" and "openid"). Off: signs out and removes them. `changed` runs once
    // the outcome is known, whatever it is.
    void setMicroblogOn(bool on);
    void setQqOn(bool on);
    // A logout: signs out of both, the stored sign-ins going at once and the microblog's token
    // given back to the service.
    void signOut();
    // Called when the settings list should be read again.
    std::function<void()> changed;

    ql::QqClient& qq() { return qq_; }
    ql::MicroblogClient& microblog() { return microblog_; }
    // The sign-in page on show, or null.
    AuthorisationScreen* signInScreen() const { return signInScreen_; }

private:
    using SignInEnd = std::function<void(AuthorisationScreen::End, const QString& url)>;
    void showSignInPage(const QString& title, const std::string& url, const ql::RedirectAddress& redirect, SignInEnd ended);
    // QQ's sign-in page; `then` runs with whether a sign-in came of it (an unreachable service
    // has said so first).
    void authoriseQq(std::function<void(bool signedIn)> then);
    void sendQqShare();
    // The microblog's sign-in page; a sign-in is stored before `then` runs.
    void logInMicroblog(std::function<void(bool loggedIn)> then);
    void sendMicroblogPost();
    void alert(const QString& title, const QString& message, std::function<void()> dismissed = {});
    void sayNoNetwork();
    void notifyChanged();

    QPointer<Screen> screen_;
    ql::QqClient qq_;
    ql::MicroblogClient microblog_;
    ArticleShare qqArticle_;
    QString microblogText_;
    QPointer<AuthorisationScreen> signInScreen_;
};

}  // namespace qlgui
