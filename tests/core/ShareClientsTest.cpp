// The QQ and microblog clients against the stand-ins of qinglan-service: the sign-in pages driven
// as a browser would post them, the stored sign-ins, sharing and posting, and the service's
// refusals.

#include "ServiceControl.h"
#include "ClientTest.h"
#include "platform/RunLoop.h"
#include "share/MicroblogClient.h"
#include "share/QqClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// matches compares the scheme case-insensitively and needs the address to end at a path, query or
// fragment boundary. So port 87011, https, and a longer path like /qq/redirectx do not match.
TEST(RedirectAddress, MatchesTheAddressWhateverItCarries) {
    const RedirectAddress root("http://127.0.0.1:8701"), page("http://127.0.0.1:8701/qq/redirect");
    struct Case {
        const RedirectAddress& address;
        const char* url;
        bool matches;
    };
    for (const Case& c : std::initializer_list<Case>{
             {root, "http://127.0.0.1:8701/?code=abc", true},
             {root, "http://127.0.0.1:8701?code=abc", true},
             {root, "HTTP://127.0.0.1:8701/", true},
             {root, "http://127.0.0.1:87011/?code=abc", false},  // another port that starts alike
             {root, "http://127.0.0.1:8701/microblog/oauth2/authorize?client_id=1", false},
             {root, "https://127.0.0.1:8701/?code=abc", false},
             {page, "http://127.0.0.1:8701/qq/redirect#access_token=T&openid=O", true},
             {page, "http://127.0.0.1:8701/qq/redirectx#access_token=T", false},
             {page, "http://127.0.0.1:8701/qq/authorize?redirect_uri=http://127.0.0.1:8701/qq/redirect", false},
         })
        EXPECT_EQ(c.address.matches(c.url), c.matches) << c.url;

    // outcome reads the query first and the fragment after it, so a key in both takes the
    // fragment's value. "+" decodes to a space, percent escapes decode to UTF-8, and a malformed
    // escape like %G1 drops the key.
    auto fields = RedirectAddress::outcome("http://h/?code=1&state=a+b#access_token=%E5%88%86&code=2&bad=%G1");
    EXPECT_EQ(fields["code"], "2");  // the fragment wins
    EXPECT_EQ(fields["state"], "a b");
    EXPECT_EQ(fields["access_token"], "分");
    EXPECT_FALSE(fields.contains("bad"));
}

// Restoring needs AccessTokenKey, ExpirationDateKey and UserIDKey together. refresh_token is
// optional, and a value that is not a dictionary, or none at all, restores nothing.
TEST(MicroblogSignIn, RestoredOnlyWhenTheStoredDictionaryHoldsAllThreeKeys) {
    qltest::TempDir dir;
    Preferences prefs(dir.path() / "preferences.json");
    RunLoop loop;
    const nlohmann::json whole = {{"AccessTokenKey", "T1"}, {"ExpirationDateKey", 4102444800}, {"UserIDKey", "U1"},
                                  {"refresh_token", "R1"}};
    // Copies the full dictionary and erases one key, so each case differs from whole by exactly
    // one key.
    auto without = [&](const char* key) {
        nlohmann::json copy = whole;
        copy.erase(key);
        return copy;
    };
    struct Case {
        const char* what;
        std::optional<nlohmann::json> stored;
        bool restored;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"all four keys", whole, true},
             {"no refresh token", without("refresh_token"), true},
             {"no user id", without("UserIDKey"), false},
             {"no expiry", without("ExpirationDateKey"), false},
             {"no token", without("AccessTokenKey"), false},
             {"not a dictionary", nlohmann::json("T1"), false},
             {"nothing stored", std::nullopt, false},
         }) {
        // The previous case's value is replaced or removed, so each case sees only its own stored
        // state.
        if (c.stored) prefs.setObject(kMicroblogAuthKey, *c.stored);
        else prefs.removeObject(kMicroblogAuthKey);
        // A new client per case keeps a sign-in restored in one case from making a later case look
        // valid.
        MicroblogClient client(MicroblogSettings{}, loop);
        EXPECT_EQ(client.restore(prefs), c.restored) << c.what;
        EXPECT_EQ(client.isSignInValid(), c.restored) << c.what;
    }

    // What is stored reads back as it was; an expiry that is no date restores a sign-in that is over.
    prefs.setObject(kMicroblogAuthKey, whole);
    MicroblogClient client(MicroblogSettings{}, loop);
    ASSERT_TRUE(client.restore(prefs));
    prefs.removeObject(kMicroblogAuthKey);
    // The key is removed before storeSignIn, so the equality check below proves all four keys were
    // written back unchanged, refresh_token included.
    client.storeSignIn(prefs);
    EXPECT_EQ(*prefs.objectForKey(kMicroblogAuthKey), whole);
    // An expiry given as text still lets restore return true, but isSignInValid then reports the
    // sign-in as over.
    prefs.setObject(kMicroblogAuthKey, {{"AccessTokenKey", "T1"}, {"ExpirationDateKey", "明天"}, {"UserIDKey", "U1"}});
    MicroblogClient stale(MicroblogSettings{}, loop);
    EXPECT_TRUE(stale.restore(prefs));
    EXPECT_FALSE(stale.isSignInValid());
}

// The base fixture supplies the running service, the RunLoop queue and mainHost() used below. Each
// test also gets its own Preferences file in a temporary directory.
class ShareClientsTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        prefs.open(dir.path() / "preferences.json");
    }

    // Builds the client settings from the service's extra configuration and host, as the
    // application would.
    ShareSettings settings() const { return ShareSettings::fromConfig(service.config().extra, mainHost()); }

    // What the browser shows at `url`.
    httplib::Result get(const std::string& url) {
        httplib::Client web("http://" + mainHost());
        return web.Get(url.substr(url.find('/', 7)));
    }
    // Presses a button of a sign-in page: the page's fields posted with the decision. Returns where
    // the service sends the browser.
    std::string decide(const std::string& pageUrl, const char* decision) {
        // The page's own query string is reused as the form body and the decision field is
        // appended, which is what the page's buttons submit.
        const std::string path = pageUrl.substr(pageUrl.find('/', 7));
        const std::string query = path.substr(path.find('?') + 1);
        httplib::Client web("http://" + mainHost());
        auto res = web.Post(path.substr(0, path.find('?')), query + "&decision=" + decision, "application/x-www-form-urlencoded");
        // Only a 302 redirect counts as a decision. Anything else gives "", which later tests
        // compare against and which finishAuthorisation and finishLogIn must reject.
        if (!res || res->status != 302) return {};
        return res->get_header_value("Location");
    }
    // Reads the requests the service has recorded for one kind, e.g. every share it received.
    nlohmann::json records(const char* kind) { return qltest::controlGet(mainHost(), std::string("/control/records?kind=") + kind)["records"]; }
    // Tells the service to refuse the next request of the named kind, used to trigger each refusal
    // path once.
    void failNext(const char* what) { qltest::controlPost(mainHost(), "/control/share", {{"failNext", what}}); }

    template <typename T>
    std::optional<T> wait(std::optional<T>& slot) {
        // Runs the queue until the callback fills the slot or 10 seconds pass, then clears the
        // slot. So the same optional can be reused across calls, and a timeout returns nullopt.
        queue.runUntil([&] { return slot.has_value(); }, 10s);
        auto out = slot;
        slot.reset();
        return out;
    }

    // Declared before prefs, so prefs is destroyed first while its directory still exists.
    qltest::TempDir dir;
    Preferences prefs;
};

TEST_F(ShareClientsTest, QqSignsInSharesAndIsRefused) {
    QqClient qq(settings().qq, prefs, queue);
    const std::string page = qq.authoriseUrl(QqClient::permissions());
    auto shown = get(page);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->status, 200);
    // The page must show the app id, the redirect address and both buttons.
    for (const std::string& text : {std::string("101826543"), "http://" + mainHost() + "/qq/redirect", std::string("授权并登录"),
                                    std::string("取消")})
        EXPECT_NE(shown->body.find(text), std::string::npos) << text;
    size_t at = 0;
    // Each permission, in parentheses, must appear after the previous one, so the page keeps the
    // order the client asked for.
    for (const auto& permission : QqClient::permissions()) {  // all nine, in the order asked
        size_t next = shown->body.find("(" + permission + ")");
        ASSERT_NE(next, std::string::npos) << permission;
        EXPECT_GT(next, at) << permission;
        at = next;
    }

    // A cancelled page brings nothing; an allowed one the sign-in, which the SDK keeps.
    EXPECT_EQ(qq.finishAuthorisation(decide(page, "cancel")), QqClient::LogIn::Failed);
    EXPECT_FALSE(prefs.contains(kQqTokenKey));
    // After allow, the token and openid are in Preferences and the openid matches what the client
    // reports.
    ASSERT_EQ(qq.finishAuthorisation(decide(page, "allow")), QqClient::LogIn::Done);
    const std::string token = prefs.stringForKey(kQqTokenKey);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(prefs.stringForKey(kQqOpenIdKey), qq.openId());
    EXPECT_TRUE(qq.isSessionValid());

    // Another screen's client signs in with the stored token alone.
    QqClient later(settings().qq, prefs, queue);
    std::optional<QqClient::LogIn> logIn;
    std::optional<QqClient::Share> shared;
    // An empty token fails through the callback rather than being reported at once.
    later.logInWithToken("", QqClient::distantFuture(), [&](auto r) { logIn = r; });
    EXPECT_EQ(wait(logIn), QqClient::LogIn::Failed);
    later.logInWithToken(token, QqClient::distantFuture(), [&](auto r) { logIn = r; });
    ASSERT_EQ(wait(logIn), QqClient::LogIn::Done);
    EXPECT_EQ(later.openId(), qq.openId());
    EXPECT_TRUE(later.isSessionValid());

    // The values carry "&", "+", spaces and an empty string, so the record check below proves each
    // one reached the service unchanged.
    const std::map<std::string, std::string> params = {{"title", "考试通知"}, {"url", "http://x/view.php?aid=1&b=2"},
                                                       {"comment", "考试通知"}, {"summary", "摘要 + 说明"},
                                                       {"images", ""}, {"source", "4"}};
    later.addShare(params, [&](auto r) { shared = r; });
    EXPECT_EQ(wait(shared), QqClient::Share::Accepted);
    auto received = records("qq");
    ASSERT_EQ(received.size(), 1u);
    for (const auto& [key, value] : params) EXPECT_EQ(received[0]["data"][key], value) << key;
    EXPECT_EQ(received[0]["data"]["accepted"], true);

    // The refused share is still recorded by the service, with accepted false.
    failNext("qq.share");
    later.addShare(params, [&](auto r) { shared = r; });
    EXPECT_EQ(wait(shared), QqClient::Share::Refused);
    EXPECT_EQ(records("qq").back()["data"]["accepted"], false);

    // An expired token: the look-up fails, and the token is no good for sharing either.
    failNext("qq.token");
    later.logInWithToken(token, QqClient::distantFuture(), [&](auto r) { logIn = r; });
    EXPECT_EQ(wait(logIn), QqClient::LogIn::Failed);
    qq.addShare(params, [&](auto r) { shared = r; });
    EXPECT_EQ(wait(shared), QqClient::Share::Refused);

    std::optional<bool> loggedOut;
    // logOut removes both stored keys and invalidates the session once its callback has run.
    qq.logOut([&] { loggedOut = true; });
    EXPECT_TRUE(wait(loggedOut).has_value());
    EXPECT_FALSE(prefs.contains(kQqTokenKey));
    EXPECT_FALSE(prefs.contains(kQqOpenIdKey));
    EXPECT_FALSE(qq.isSessionValid());
}

TEST_F(ShareClientsTest, QqOutOfReachAndCallsThatOutliveTheirClient) {
    QqSettings away = settings().qq;
    // Nothing listens on port 1, so both calls must report NoNetwork rather than time out.
    away.serviceAddress = "http://127.0.0.1:1/qq";
    QqClient qq(away, prefs, queue);
    std::optional<QqClient::LogIn> logIn;
    std::optional<QqClient::Share> shared;
    qq.logInWithToken("T", QqClient::distantFuture(), [&](auto r) { logIn = r; });
    EXPECT_EQ(wait(logIn), QqClient::LogIn::NoNetwork);
    qq.addShare({{"title", "t"}, {"url", "u"}}, [&](auto r) { shared = r; });
    EXPECT_EQ(wait(shared), QqClient::Share::NoNetwork);

    // A client that goes away takes its answers with it.
    bool called = false;
    {
        // Each client starts requests and is destroyed before the queue runs, so any completions
        // arrive after their client is gone.
        QqClient gone(settings().qq, prefs, queue);
        gone.logInWithToken("T", QqClient::distantFuture(), [&](auto) { called = true; });
        gone.addShare({{"title", "t"}, {"url", "u"}}, [&](auto) { called = true; });
        gone.logOut([&] { called = true; });
    }
    {
        MicroblogClient gone(settings().microblog, queue);
        gone.finishLogIn("http://" + mainHost() + "/?code=nothing", [&](auto) { called = true; });
        gone.request("statuses/update.json", "POST", {{"status", "s"}}, [&](auto) { called = true; });
        gone.logOut([&] { called = true; });
    }
    // The queue runs for 500 ms with a condition that never holds, giving late completions time to
    // arrive. None of them may reach a callback.
    queue.runUntil([] { return false; }, 500ms);
    EXPECT_FALSE(called);
}

TEST_F(ShareClientsTest, MicroblogLogsInPostsAndLogsOut) {
    MicroblogClient microblog(settings().microblog, queue);
    const std::string page = microblog.authoriseUrl();
    auto shown = get(page);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->status, 200);
    // The page must show the app key and, right before a "<", the redirect address, which has no
    // trailing path.
    EXPECT_NE(shown->body.find("3852017460"), std::string::npos);
    EXPECT_NE(shown->body.find("授权后将返回：http://" + mainHost() + "<"), std::string::npos);

    std::optional<MicroblogClient::LogIn> logIn;
    std::optional<MicroblogAnswer> answer;
    microblog.finishLogIn(decide(page, "cancel"), [&](auto r) { logIn = r; });
    EXPECT_EQ(wait(logIn), MicroblogClient::LogIn::Cancelled);

    // An allowed decision redirects to the root address carrying a code in its query.
    const std::string allowed = decide(page, "allow");
    ASSERT_TRUE(allowed.starts_with("http://" + mainHost() + "/?code=")) << allowed;
    // The code is exchanged with the application's secret: a client with another secret gets nothing.
    MicroblogSettings wrongSecret = settings().microblog;
    // The code is exchanged using the app secret, so a client with a different secret gets Failed.
    wrongSecret.appSecret = "00000000000000000000000000000000";
    MicroblogClient impostor(wrongSecret, queue);
    impostor.finishLogIn(allowed, [&](auto r) { logIn = r; });
    EXPECT_EQ(wait(logIn), MicroblogClient::LogIn::Failed);
    const std::string fresh = decide(page, "allow");
    microblog.finishLogIn(fresh, [&](auto r) { logIn = r; });
    ASSERT_EQ(wait(logIn), MicroblogClient::LogIn::LoggedIn);
    ASSERT_TRUE(microblog.signIn());
    EXPECT_EQ(microblog.signIn()->userId, "5820260101");
    EXPECT_FALSE(microblog.signIn()->refreshToken.empty());
    using Days = std::chrono::duration<double, std::ratio<86400>>;
    // The expiry must be about 30 days ahead: 0.01 days is roughly 14 minutes of tolerance.
    EXPECT_NEAR(Days(microblog.signIn()->expiry - std::chrono::system_clock::now()).count(), 30, 0.01);
    EXPECT_TRUE(microblog.isSignInValid());
    // Reusing an exchanged code fails but leaves the existing sign-in valid.
    microblog.finishLogIn(fresh, [&](auto r) { logIn = r; });  // a code serves once
    EXPECT_EQ(wait(logIn), MicroblogClient::LogIn::Failed);
    EXPECT_TRUE(microblog.isSignInValid());

    microblog.storeSignIn(prefs);
    const auto stored = *prefs.objectForKey(kMicroblogAuthKey);
    EXPECT_EQ(stored["AccessTokenKey"], microblog.signIn()->accessToken);
    EXPECT_EQ(stored["UserIDKey"], "5820260101");
    EXPECT_EQ(stored["refresh_token"], microblog.signIn()->refreshToken);
    // The expiry is stored as an integer, not text, so restore can later read it as a date.
    EXPECT_TRUE(stored["ExpirationDateKey"].is_number_integer());

    // The status carries "&", "+", "%" and non-ASCII text, so the recorded status proves the form
    // encoding round-trips.
    const std::string status = "分享青岚网校公考资讯：考试通知http://" + mainHost() + "/qlnews/plus/view.php?aid=123&x=+%";
    microblog.request("statuses/update.json", "POST", {{"status", status}}, [&](auto a) { answer = a; });
    ASSERT_EQ(wait(answer)->kind, MicroblogAnswer::Kind::Succeeded);
    EXPECT_EQ(records("microblog").back()["data"]["status"], status);

    failNext("microblog.post");
    microblog.request("statuses/update.json", "POST", {{"status", status}}, [&](auto a) { answer = a; });
    auto refused = wait(answer);
    EXPECT_EQ(refused->kind, MicroblogAnswer::Kind::Refused);
    // Error 40301 is a refusal that does not count as a token refusal, so the sign-in stays.
    EXPECT_EQ(refused->errorCode, 40301);
    EXPECT_FALSE(refused->tokenRefused());
    EXPECT_TRUE(microblog.isSignInValid());

    failNext("microblog.token");
    microblog.request("statuses/update.json", "POST", {{"status", status}}, [&](auto a) { answer = a; });
    // A token refusal makes the client drop its sign-in, so signIn() becomes empty.
    EXPECT_TRUE(wait(answer)->tokenRefused());
    EXPECT_FALSE(microblog.signIn());

    // Logging out gives the token back: it posts no more.
    MicroblogClient restored(settings().microblog, queue);
    microblog.finishLogIn(decide(page, "allow"), [&](auto r) { logIn = r; });
    ASSERT_EQ(wait(logIn), MicroblogClient::LogIn::LoggedIn);
    microblog.storeSignIn(prefs);
    ASSERT_TRUE(restored.restore(prefs));
    std::optional<bool> loggedOut;
    // Logging out gives the token back to the service, so the second client holding that token is
    // refused too.
    microblog.logOut([&] { loggedOut = true; });
    EXPECT_TRUE(wait(loggedOut).has_value());
    EXPECT_FALSE(microblog.isSignInValid());
    restored.request("statuses/update.json", "POST", {{"status", status}}, [&](auto a) { answer = a; });
    EXPECT_TRUE(wait(answer)->tokenRefused());

    // Out of reach: no answer at all.
    MicroblogSettings away = settings().microblog;
    // An unreachable service gives Kind::NoAnswer instead of a refusal.
    away.serviceAddress = "http://127.0.0.1:1/microblog";
    MicroblogClient unreachable(away, queue);
    unreachable.request("statuses/update.json", "POST", {{"status", status}}, [&](auto a) { answer = a; });
    EXPECT_EQ(wait(answer)->kind, MicroblogAnswer::Kind::NoAnswer);
}

TEST_F(ShareClientsTest, SignInPagesRefuseStrangersAndTheConfigurationNamesTheStandIns) {
    const ShareSettings s = settings();
    const std::string main = "http://" + mainHost();
    EXPECT_EQ(s.qq.appId.size(), 9u);
    EXPECT_EQ(s.qq.redirectAddress, main + "/qq/redirect");
    EXPECT_EQ(s.microblog.appKey.size(), 10u);
    EXPECT_EQ(s.microblog.appSecret, "c1e0be8603a337f6949aa49660e923b4");
    EXPECT_EQ(s.microblog.redirectAddress, main);
    // Without the keys the client falls back on what the local service registers.
    const ShareSettings defaults = ShareSettings::fromConfig(nlohmann::json::object(), mainHost());
    EXPECT_EQ(defaults.qq.appId, s.qq.appId);
    EXPECT_EQ(defaults.qq.serviceAddress, s.qq.serviceAddress);
    EXPECT_EQ(defaults.microblog.appKey, s.microblog.appKey);
    EXPECT_EQ(defaults.microblog.serviceAddress, s.microblog.serviceAddress);

    // Each variation differs from what the service registered in one field: app id, redirect
    // address, app key, or a trailing slash. A QQ page that asks for no permissions is also
    // checked.
    QqSettings otherApp = s.qq;
    otherApp.appId = "999999999";
    QqSettings otherRedirect = s.qq;
    otherRedirect.redirectAddress = "http://elsewhere.example/back";
    MicroblogSettings otherKey = s.microblog;
    otherKey.appKey = "1111111111";
    MicroblogSettings trailingSlash = s.microblog;
    trailingSlash.redirectAddress = main + "/";
    for (const std::string& url : {QqClient(otherApp, prefs, queue).authoriseUrl(QqClient::permissions()),
                                   QqClient(otherRedirect, prefs, queue).authoriseUrl(QqClient::permissions()),
                                   QqClient(s.qq, prefs, queue).authoriseUrl({}),
                                   MicroblogClient(otherKey, queue).authoriseUrl(),
                                   MicroblogClient(trailingSlash, queue).authoriseUrl()}) {
        auto shown = get(url);
        ASSERT_TRUE(shown) << url;
        // Each of those pages is answered with 400, and posting a decision yields no redirect, so
        // decide returns "".
        EXPECT_EQ(shown->status, 400) << url;
        EXPECT_EQ(decide(url, "allow"), "") << url;
    }
}

}  // namespace
