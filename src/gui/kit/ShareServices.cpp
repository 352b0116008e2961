/*
 * Runs the article view's share flows and the settings' switches on top of one QQ client and one
 * microblog client, keeping every sign-in in the standard preferences. share() picks a flow. Each
 * flow keeps what it will send in a member, tries the sign-in it already has, and otherwise goes
 * through showSignInPage(), whose end callback carries the flow on to sendQqShare() or
 * sendMicroblogPost(). Outcomes reach the user through alert(), and the switches report back
 * through `changed` by way of notifyChanged().
 */
#include "kit/ShareServices.h"

#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/Screen.h"
#include "platform/Preferences.h"

namespace qlgui {

namespace {

// Every read and write goes to this one store, the same one qqOn() and microblogOn() test.
ql::Preferences& prefs() { return ql::Preferences::standard(); }

}  // namespace

ShareServices::ShareServices(Screen* screen)
    : QObject(screen), screen_(screen), qq_(ql::ShareSettings::current().qq), microblog_(ql::ShareSettings::current().microblog) {
    // The microblog client starts from whatever sign-in is already stored.
    microblog_.restore(prefs());
}

ShareServices::~ShareServices() = default;

void ShareServices::share(ShareTarget target, const ArticleShare& article) {
    if (target == ShareTarget::QQ) shareToQq(article);
    else postToMicroblog(article);
}

// ---- QQ ----

void ShareServices::shareToQq(const ArticleShare& article) {
    // Kept in a member because the share may only go out after an asynchronous sign-in; a second
    // share started meanwhile replaces it.
    qqArticle_ = article;
    // The stored token is tried first; the callback decides between sharing at once and opening
    // the sign-in page.
    qq_.logInWithToken(prefs().stringForKey(ql::kQqTokenKey), ql::QqClient::distantFuture(), [this](ql::QqClient::LogIn result) {
        if (result == ql::QqClient::LogIn::NoNetwork) return sayNoNetwork();
        // A user who never signed in, or whose token the service no longer knows, signs in first;
        // the share follows the sign-in.
        if (result == ql::QqClient::LogIn::Done && qq_.isSessionValid()) return sendQqShare();
        // Any other outcome, or a Done that left no valid session, falls through to the sign-in
        // page.
        authoriseQq([this](bool signedIn) {
            if (signedIn && qq_.isSessionValid()) sendQqShare();
        });
    });
}

void ShareServices::authoriseQq(std::function<void(bool signedIn)> then) {
    showSignInPage(QStringLiteral("QQ登录"), qq_.authoriseUrl(ql::QqClient::permissions()), qq_.redirectAddress(),
                   [this, then](AuthorisationScreen::End end, const QString& url) {
                       // A page that never loaded is reported, yet `then` still runs with false.
                       if (end == AuthorisationScreen::End::NotLoaded) sayNoNetwork();
                       // Only a redirect whose URL the client accepts counts; a cancelled page
                       // yields false with no alert.
                       const bool signedIn = end == AuthorisationScreen::End::Redirected &&
                                             qq_.finishAuthorisation(url.toStdString()) == ql::QqClient::LogIn::Done;
                       then(signedIn);
                   });
}

void ShareServices::sendQqShare() {
    const ArticleShare& a = qqArticle_;
    // The title is sent both as the title and as the comment, with no images.
    qq_.addShare({{"title", a.title.toStdString()},
                  {"url", a.link.toStdString()},
                  {"comment", a.title.toStdString()},
                  {"summary", a.summary.toStdString()},
                  {"images", ""},
                  {"source", "4"}},
                 [this](ql::QqClient::Share result) {
                     switch (result) {
                     case ql::QqClient::Share::Accepted: alert(QStringLiteral("成功"), QStringLiteral("分享成功")); break;
                     case ql::QqClient::Share::Refused:
                         // Only once the alert is dismissed: it signs out, and a fresh sign-in
                         // retries with the same qqArticle_.
                         alert(QStringLiteral("失败"), QStringLiteral("分享失败"), [this] {
                             qq_.logOut();
                             authoriseQq([this](bool signedIn) {
                                 if (signedIn && qq_.isSessionValid()) sendQqShare();
                             });
                         });
                         break;
                     case ql::QqClient::Share::NoNetwork: sayNoNetwork(); break;
                     }
                 });
}

// Tests only whether a token is stored, not whether the session is still valid.
bool ShareServices::qqOn() const { return prefs().contains(ql::kQqTokenKey); }

void ShareServices::setQqOn(bool on) {
    // The sign-in outcome is ignored; the list is re-read either way.
    if (on) authoriseQq([this](bool) { notifyChanged(); });
    else qq_.logOut([this] { notifyChanged(); });
}

// ---- Microblog ----

void ShareServices::postToMicroblog(const ArticleShare& article) {
    microblogText_ = article.microblogText;
    // Only a sign-in still stored counts: a logout elsewhere may have forgotten it.
    microblog_.restore(prefs());
    if (microblog_.isSignInValid()) return sendMicroblogPost();
    logInMicroblog([this](bool loggedIn) {
        if (loggedIn) sendMicroblogPost();
    });
}

void ShareServices::logInMicroblog(std::function<void(bool loggedIn)> then) {
    showSignInPage(QStringLiteral("新浪微博登录"), microblog_.authoriseUrl(), microblog_.redirectAddress(),
                   [this, then](AuthorisationScreen::End end, const QString& url) {
                       // Unlike QQ, a page that did not redirect ends silently with false.
                       if (end != AuthorisationScreen::End::Redirected) return then(false);
                       microblog_.finishLogIn(url.toStdString(), [this, then](ql::MicroblogClient::LogIn result) {
                           const bool loggedIn = result == ql::MicroblogClient::LogIn::LoggedIn;
                           // Stored before `then` runs, so the next postToMicroblog() restore
                           // finds it.
                           if (loggedIn) microblog_.storeSignIn(prefs());
                           then(loggedIn);
                       });
                   });
}

void ShareServices::sendMicroblogPost() {
    microblog_.request("statuses/update.json", "POST", {{"status", microblogText_.toStdString()}}, [this](ql::MicroblogAnswer answer) {
        // The stored key goes before any alert, so microblogOn() turns false and the next post
        // signs in again.
        if (answer.tokenRefused()) {
            prefs().removeObject(ql::kMicroblogAuthKey);
            prefs().synchronize();
        }
        switch (answer.kind) {
        case ql::MicroblogAnswer::Kind::Succeeded: alert(QStringLiteral("成功"), QStringLiteral("分享成功")); break;
        case ql::MicroblogAnswer::Kind::Refused: alert(QStringLiteral("失败"), QStringLiteral("分享失败")); break;
        // No answer shows nothing.
        case ql::MicroblogAnswer::Kind::NoAnswer: break;
        }
    });
}

bool ShareServices::microblogOn() const { return prefs().contains(ql::kMicroblogAuthKey); }

void ShareServices::setMicroblogOn(bool on) {
    if (on) {
        logInMicroblog([this](bool) { notifyChanged(); });
        return;
    }
    // The stored sign-in goes at once: a screen that closes before the service has answered
    // the sign-out must not leave it behind.
    prefs().removeObject(ql::kMicroblogAuthKey);
    prefs().synchronize();
    microblog_.logOut([this] { notifyChanged(); });
}

// ---- Both ----

void ShareServices::signOut() {
    // Neither client is given a callback here, so `changed` is not called.
    qq_.logOut();
    prefs().removeObject(ql::kMicroblogAuthKey);
    prefs().synchronize();
    microblog_.logOut();
}

void ShareServices::showSignInPage(const QString& title, const std::string& url, const ql::RedirectAddress& redirect,
                                   SignInEnd ended) {
    // With no screen or stack, the flow ends at once as NotLoaded, which QQ reports as no network.
    NavigationStack* stack = screen_ ? screen_->navigationStack() : nullptr;
    if (!stack) return ended(AuthorisationScreen::End::NotLoaded, {});
    // A second request returns without calling `ended`, so its continuation never runs.
    if (signInScreen_) return;  // one sign-in at a time: the page on show goes on
    // Guards against the page ending after this object is gone; the callback then does nothing.
    QPointer<ShareServices> self(this);
    auto* page = new AuthorisationScreen(
        title, QString::fromStdString(url), [redirect](const QString& address) { return redirect.matches(address.toStdString()); },
        [self, ended](AuthorisationScreen::End end, const QString& address) {
            if (self) ended(end, address);
        });
    // Being a QPointer, it turns null when the page is destroyed, and that allows the next
    // sign-in.
    signInScreen_ = page;
    stack->push(page, true);
}

void ShareServices::alert(const QString& title, const QString& message, std::function<void()> dismissed) {
    // Without a screen nothing is shown and `dismissed` never runs.
    if (!screen_) return;
    QPointer<ShareServices> self(this);
    Alert::show(screen_->window(), title, message, {QStringLiteral("好")}, 0, 0, [self, dismissed](int) {
        if (self && dismissed) dismissed();
    });
}

void ShareServices::sayNoNetwork() { alert(QStringLiteral("失败"), QStringLiteral("无网络连接，请设置网络")); }

void ShareServices::notifyChanged() {
    if (changed) changed();
}

}  // namespace qlgui
