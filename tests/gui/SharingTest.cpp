// Sharing as a user does it, offscreen against qinglan-service: an article shared to QQ and posted
// to the microblog through the share sheet, the services' sign-in pages in the app's browser view,
// what the services received, the alerts, and the settings' two switches.

#include "AppTest.h"
#include "ServiceControl.h"
#include "account/SettingsScreen.h"
#include "api/Endpoints.h"
#include "app/MainFrame.h"
#include "kit/Alert.h"
#include "kit/AuthorisationScreen.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/Screen.h"
#include "kit/ShareServices.h"
#include "kit/ToggleSwitch.h"
#include "kit/WebPageView.h"
#include "news/ArticleScreen.h"

#include <gtest/gtest.h>

using namespace qlgui;
using qltest::runUntil;

namespace {

class SharingTest : public qltest::AppTest {
protected:
    NavigationStack* stack() { return app->navigationStack(); }
    ql::Preferences& prefs() { return ql::Preferences::standard(); }
    std::string mainHost() const { return service.config().hosts.main; }

    // An article of the service, pushed and shown.
    ArticleScreen* openArticle(const QString& id = QStringLiteral("30001")) {
        auto* article = new ArticleScreen();
        article->setConsultid(id);
        article->setConsulttypeid(QStringLiteral("2000"));
        stack()->push(article, false);
        EXPECT_TRUE(runUntil([&] { return article->shareButton() != nullptr; }, 10000));
        return article;
    }
    // The share sheet's choice: 0 QQ, 1 the microblog.
    void choose(ArticleScreen* article, int index) {
        article->share();
        ActionSheet* sheet = ActionSheet::visible(window.get());
        ASSERT_TRUE(sheet);
        sheet->press(index);
    }
    // The sign-in page once it has loaded, or null when none comes.
    AuthorisationScreen* signInPage(int ms = 10000) {
        runUntil([&] { return qobject_cast<AuthorisationScreen*>(stack()->topScreen()) != nullptr; }, ms);
        auto* page = qobject_cast<AuthorisationScreen*>(stack()->topScreen());
        if (page) { EXPECT_TRUE(runUntil([&] { return !page->page()->isLoading(); }, 15000)); }
        return page;
    }
    // Presses a button of the page on show.
    void press(const QString& label) {
        AuthorisationScreen* page = signInPage();
        ASSERT_TRUE(page);
        page->page()->runScript(QStringLiteral("[...document.querySelectorAll('button')].find(b => b.textContent === '%1').click()").arg(label));
    }
    // "title/message" of the alert that shows, which is then dismissed.
    QString takeAlert(int ms = 15000) {
        runUntil([&] { return Alert::visible(window.get()) != nullptr; }, ms);
        Alert* alert = Alert::visible(window.get());
        if (!alert) return {};
        const QString text = alert->title() + "/" + alert->message();
        EXPECT_EQ(alert->buttons(), QStringList{"好"});
        alert->press(0);
        runUntil([&] { return Alert::visible(window.get()) != alert; });
        return text;
    }
    nlohmann::json records(const char* kind) {
        const nlohmann::json answer = qltest::controlGet(mainHost(), std::string("/control/records?kind=") + kind);
        nlohmann::json out = nlohmann::json::array();
        for (const auto& r : answer["records"]) out.push_back(r["data"]);
        return out;
    }
    void failNext(const char* what) { qltest::controlPost(mainHost(), "/control/share", {{"failNext", what}}); }
};

TEST_F(SharingTest, QqSignsInOnceThenSharesWithTheStoredToken) {
    ArticleScreen* article = openArticle();
    const ArticleShare payload = article->sharePayload();
    choose(article, 0);
    press(QStringLiteral("授权并登录"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    EXPECT_EQ(stack()->topScreen(), article);
    EXPECT_FALSE(prefs().stringForKey("access_token").empty());
    EXPECT_FALSE(prefs().stringForKey("openid").empty());

    auto shared = records("qq");
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0]["title"], payload.title.toStdString());
    EXPECT_EQ(shared[0]["comment"], payload.title.toStdString());
    EXPECT_EQ(shared[0]["url"], "http://" + mainHost() + "/qlnews/plus/view.php?aid=30001");
    EXPECT_EQ(shared[0]["summary"], payload.summary.toStdString());
    EXPECT_EQ(shared[0]["images"], "");
    EXPECT_EQ(shared[0]["source"], "4");

    // Another article view signs in with the stored token: no page, straight to the share.
    stack()->popToRoot(false);
    article = openArticle();
    choose(article, 0);
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    EXPECT_FALSE(qobject_cast<AuthorisationScreen*>(stack()->topScreen()));
    EXPECT_EQ(records("qq").size(), 2u);
}

TEST_F(SharingTest, ARefusedQqShareSaysSoAndSignsInAgain) {
    ArticleScreen* article = openArticle();
    choose(article, 0);
    press(QStringLiteral("授权并登录"));
    ASSERT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    const std::string firstToken = prefs().stringForKey("access_token");

    failNext("qq.share");
    choose(article, 0);
    EXPECT_EQ(takeAlert(), QStringLiteral("失败/分享失败"));
    // Dismissed: signed out, and the sign-in page again; its sign-in shares once more.
    EXPECT_FALSE(prefs().contains("access_token"));
    press(QStringLiteral("授权并登录"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    EXPECT_NE(prefs().stringForKey("access_token"), firstToken);
    auto shared = records("qq");
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_EQ(shared[1]["accepted"], false);
    EXPECT_EQ(shared[2]["accepted"], true);

    // A token the service has let expire: the look-up fails, and signing in comes first.
    failNext("qq.token");
    choose(article, 0);
    ASSERT_TRUE(signInPage());
    press(QStringLiteral("授权并登录"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
}

TEST_F(SharingTest, QqOutOfReachSaysThereIsNoNetwork) {
    ql::AppConfig config = ql::AppConfig::current();
    config.extra["qq"]["serviceAddress"] = "http://127.0.0.1:1/qq";
    ql::AppConfig::setCurrent(config);
    ArticleScreen* article = openArticle();
    // With a stored token the look-up cannot be made; without one the sign-in page cannot load.
    prefs().setObject("access_token", "0123456789abcdef");
    choose(article, 0);
    EXPECT_EQ(takeAlert(), QStringLiteral("失败/无网络连接，请设置网络"));
    prefs().removeObject("access_token");
    choose(article, 0);
    EXPECT_EQ(takeAlert(), QStringLiteral("失败/无网络连接，请设置网络"));
    EXPECT_EQ(stack()->topScreen(), article);
}

TEST_F(SharingTest, TheMicroblogSaysSuccessOnlyForAPostThatWentThrough) {
    // «考试通知», article 123, as an earlier visit left it.
    qltest::storeAnswer(ql::Endpoints::apiUrl(ql::Host::Main, "consult_article_mobStyle.php", ql::Endpoints::consultArticleParams("123", "2000")),
                        {{"consult_article", {{{"id", "123"}, {"title", "考试通知"}, {"body", "<p>考试时间另行通知。</p>"},
                                               {"pubdate", "1790000000"}, {"description", "考试通知摘要"}}}}});
    ArticleScreen* article = openArticle(QStringLiteral("123"));
    choose(article, 1);
    press(QStringLiteral("授权"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    auto posted = records("microblog");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["status"], "分享青岚网校公考资讯：考试通知http://" + mainHost() + "/qlnews/plus/view.php?aid=123");
    const auto stored = prefs().objectForKey("SinaWeiboAuthData");
    ASSERT_TRUE(stored);
    for (const char* key : {"AccessTokenKey", "ExpirationDateKey", "UserIDKey", "refresh_token"}) EXPECT_TRUE(stored->contains(key)) << key;

    // Signed in: the post goes straight out; the service's refusal is a failure.
    failNext("microblog.post");
    choose(article, 1);
    EXPECT_EQ(takeAlert(), QStringLiteral("失败/分享失败"));
    EXPECT_FALSE(qobject_cast<AuthorisationScreen*>(stack()->topScreen()));
    EXPECT_EQ(records("microblog").back()["accepted"], false);

    // A token the service no longer takes ends the stored sign-in: the next post signs in first.
    failNext("microblog.token");
    choose(article, 1);
    EXPECT_EQ(takeAlert(), QStringLiteral("失败/分享失败"));
    EXPECT_FALSE(prefs().contains("SinaWeiboAuthData"));
    choose(article, 1);
    press(QStringLiteral("授权"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    EXPECT_EQ(records("microblog").size(), 4u);

    // A new article view restores the stored sign-in only when it is whole.
    stack()->popToRoot(false);
    nlohmann::json partial = *prefs().objectForKey("SinaWeiboAuthData");
    partial.erase("UserIDKey");
    prefs().setObject("SinaWeiboAuthData", partial);
    article = openArticle();
    choose(article, 1);
    EXPECT_TRUE(signInPage());
}

TEST_F(SharingTest, ACancelledSignInShowsNothing) {
    ArticleScreen* article = openArticle();
    choose(article, 1);
    press(QStringLiteral("取消"));
    ASSERT_TRUE(runUntil([&] { return stack()->topScreen() == article; }, 10000));
    // Going back from QQ's page is a cancel too.
    choose(article, 0);
    AuthorisationScreen* page = signInPage();
    ASSERT_TRUE(page);
    page->backButton()->click();
    ASSERT_TRUE(runUntil([&] { return stack()->topScreen() == article; }));
    ASSERT_TRUE(qltest::runPending());  // the page that went is gone
    EXPECT_FALSE(Alert::visible(window.get()));
    EXPECT_FALSE(prefs().contains("access_token"));

    // A share made to its end after the cancels: whatever they might have set off would have
    // shown before its alert, and gone to the services before it.
    choose(article, 0);
    press(QStringLiteral("授权并登录"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功")) << "the first alert is the later share's";
    EXPECT_EQ(records("qq").size(), 1u);
    EXPECT_TRUE(records("microblog").empty());
    EXPECT_FALSE(prefs().contains("SinaWeiboAuthData"));
}

TEST_F(SharingTest, TheSettingsSwitchesFollowTheStoredSignIns) {
    auto* screen = new Screen();
    stack()->push(screen, false);
    auto* sharing = new ShareServices(screen);
    int reloads = 0;
    sharing->changed = [&] { ++reloads; };

    // 新浪微博: on signs in and stores; off removes; on again writes it anew.
    EXPECT_FALSE(sharing->microblogOn());
    sharing->setMicroblogOn(true);
    press(QStringLiteral("授权"));
    ASSERT_TRUE(runUntil([&] { return reloads == 1; }, 10000));
    EXPECT_TRUE(sharing->microblogOn());
    const std::string firstToken = prefs().objectForKey("SinaWeiboAuthData")->value("AccessTokenKey", "");
    sharing->setMicroblogOn(false);
    EXPECT_FALSE(sharing->microblogOn());
    ASSERT_TRUE(runUntil([&] { return reloads == 2; }));
    sharing->setMicroblogOn(true);
    press(QStringLiteral("授权"));
    ASSERT_TRUE(runUntil([&] { return reloads == 3; }, 10000));
    ASSERT_TRUE(sharing->microblogOn());
    EXPECT_NE(prefs().objectForKey("SinaWeiboAuthData")->value("AccessTokenKey", ""), firstToken);
    // A cancelled sign-in reloads too, the switch following what is stored.
    sharing->setMicroblogOn(false);
    ASSERT_TRUE(runUntil([&] { return reloads == 4; }));
    sharing->setMicroblogOn(true);
    press(QStringLiteral("取消"));
    ASSERT_TRUE(runUntil([&] { return reloads == 5; }, 10000));
    EXPECT_FALSE(sharing->microblogOn());

    // QQ: on exactly while "access_token" is stored, whoever stored it.
    EXPECT_FALSE(sharing->qqOn());
    prefs().setObject("access_token", "written elsewhere");
    EXPECT_TRUE(sharing->qqOn());
    prefs().removeObject("access_token");
    EXPECT_FALSE(sharing->qqOn());
    sharing->setQqOn(true);
    press(QStringLiteral("授权并登录"));
    ASSERT_TRUE(runUntil([&] { return reloads == 6; }, 10000));
    EXPECT_TRUE(sharing->qqOn());
    EXPECT_TRUE(prefs().contains("openid"));
    sharing->setQqOn(false);
    ASSERT_TRUE(runUntil([&] { return reloads == 7; }));
    EXPECT_FALSE(sharing->qqOn());
    EXPECT_FALSE(prefs().contains("openid"));
}

TEST_F(SharingTest, TheSettingsScreensSwitchesSignInAndOut) {
    app->mainFrame()->openSettings();
    auto* settings = qobject_cast<SettingsScreen*>(stack()->frontScreen());
    ASSERT_TRUE(settings);
    ASSERT_FALSE(settings->microblogSwitch()->isChecked());
    ASSERT_FALSE(settings->qqSwitch()->isChecked());

    // The list is read again once the sign-in is stored: the switch shows what is stored.
    settings->microblogSwitch()->click();
    press(QStringLiteral("授权"));
    ASSERT_TRUE(runUntil([&] { return prefs().contains("SinaWeiboAuthData"); }, 10000));
    EXPECT_TRUE(settings->microblogSwitch()->isChecked());
    settings->microblogSwitch()->click();
    EXPECT_FALSE(prefs().contains("SinaWeiboAuthData"));
    EXPECT_TRUE(runUntil([&] { return !settings->microblogSwitch()->isChecked(); }));

    settings->qqSwitch()->click();
    press(QStringLiteral("授权并登录"));
    ASSERT_TRUE(runUntil([&] { return prefs().contains("access_token"); }, 10000));
    EXPECT_TRUE(settings->qqSwitch()->isChecked());
    settings->qqSwitch()->click();
    EXPECT_TRUE(runUntil([&] { return !settings->qqSwitch()->isChecked() && !prefs().contains("access_token"); }));
}

}  // namespace

namespace {

TEST_F(SharingTest, LoggingOutLeavesNoSignInForTheNextUser) {
    logInDemoAccount();
    // Signed in to the microblog from an article that stays open, and to QQ from the settings.
    ArticleScreen* article = openArticle();
    choose(article, 1);
    press(QStringLiteral("授权"));
    EXPECT_EQ(takeAlert(), QStringLiteral("成功/分享成功"));
    const std::string microblogToken = prefs().objectForKey("SinaWeiboAuthData")->value("AccessTokenKey", "");
    app->mainFrame()->openSettings();
    auto* settings = qobject_cast<SettingsScreen*>(stack()->frontScreen());
    ASSERT_TRUE(settings);
    settings->qqSwitch()->click();
    press(QStringLiteral("授权并登录"));
    ASSERT_TRUE(runUntil([&] { return settings->qqSwitch()->isChecked() && stack()->topScreen() == settings; }, 10000));

    settings->list()->tapRow(0, 1);
    Alert* confirm = Alert::visible(window.get());
    ASSERT_TRUE(confirm);
    confirm->press(1);
    for (const char* key : {"access_token", "openid", "SinaWeiboAuthData"}) EXPECT_FALSE(prefs().contains(key)) << key;
    // The microblog no longer takes the token.
    ql::HttpRequestOptions post;
    post.url = "http://" + mainHost() + "/microblog/statuses/update.json";
    post.method = "POST";
    post.body = "access_token=" + microblogToken + "&status=x";
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    post.useResponseCache = false;
    EXPECT_TRUE(runUntil([&] { return ql::httpLoadSync(post).response.status == 401; }));
    stack()->dismiss(false);
    EXPECT_TRUE(runUntil([&] { return !settings->qqSwitch()->isChecked() && !settings->microblogSwitch()->isChecked(); }));

    // The article still open signs in afresh instead of posting as the user who left.
    stack()->pop(false);
    ASSERT_EQ(stack()->topScreen(), article);
    const size_t posts = records("microblog").size();
    choose(article, 1);
    EXPECT_TRUE(signInPage());
    EXPECT_EQ(records("microblog").size(), posts);
}

}  // namespace
