// Login, registration and logout against qinglan-service, without a window.

#include "database/LocalDatabase.h"
#include "database/LessonPlayRecords.h"
#include "database/LessonStore.h"
#include "ClientTest.h"
#include "account/Account.h"
#include "download/LessonDownloads.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

using namespace ql;

namespace {

// Test fixture on a RunLoop-driven client. Before each test, SetUp puts a one-item cart in the
// preferences, so the tests can see whether the login reset removes it.
class AccountFlow : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        Preferences::standard().setObject("myCart", nlohmann::json::array({"10001"}));
    }
    // Builds the request for url with Account::requestFor and loads it synchronously.
    HttpResult send(const std::string& url) { return httpLoadSync(Account::requestFor(url)); }
    // Prepares the login URL, expects no transport error, and applies the answer body together
    // with the typed account and password.
    Account::LoginOutcome login(const std::string& account, const std::string& password) {
        auto result = send(Account::prepareLogin(account, password));
        EXPECT_FALSE(result.error);
        return Account::applyLoginAnswer(result.response.body, account, password);
    }
};

}  // namespace

// Walks a rejected login, a successful one that brings back a queued download, a logout that
// clears the account's traces, and an answer that cannot be read.
TEST_F(AccountFlow, LoginOutcomes) {
    auto& prefs = Preferences::standard();
    // An empty field gives the alert. With both fields filled there is no alert.
    EXPECT_EQ(Account::checkLoginFields("", "x"), AccountAlert{"用户名或密码不能为空!"});
    EXPECT_FALSE(Account::checkLoginFields("kaoshi2026", "qinglan123"));

    // The rejected login leaves neither a user id nor the cart from SetUp.
    auto wrong = login("kaoshi2026", "wrong-password");
    EXPECT_EQ(wrong.result, Account::LoginResult::Rejected);
    EXPECT_EQ(wrong.alert, AccountAlert{"用户名或密码不正确,请重试!"});
    EXPECT_FALSE(prefs.contains("userid"));
    EXPECT_FALSE(prefs.contains("myCart"));  // the reset takes the cart too

    // A queued download of the user comes back with the login.
    LessonStore().addDownload("DLTESTUSER000001", "DLTESTVIDEO00001", "20261", DownloadStatus::Paused, "开班导学", "10001");
    auto ok = login("kaoshi2026", "qinglan123");
    EXPECT_EQ(ok.result, Account::LoginResult::LoggedIn);
    EXPECT_FALSE(ok.alert);
    EXPECT_EQ(prefs.stringForKey("userid"), "kaoshi2026");
    EXPECT_EQ(prefs.stringForKey("username"), "qinglan123");
    EXPECT_EQ(*prefs.objectForKey("True_userid"), "20261");  // text, whatever the service sent
    EXPECT_EQ(LessonDownloads::shared().rows().size(), 1u);
    PlayRecord played;
    played.currentPlayID = 10001;
    played.currentTime = 12;
    // Adds a play record so the test can check that logout removes it.
    ASSERT_TRUE(LessonPlayRecords::shared().addPlayRecord(played));
    // Signed in to QQ and the microblog, which the next user of the phone must not find.
    prefs.setObject("access_token", "QQTOKEN");
    prefs.setObject("openid", "QQOPENID");
    prefs.setObject("SinaWeiboAuthData", {{"AccessTokenKey", "MBTOKEN"}, {"ExpirationDateKey", 4102444800}, {"UserIDKey", "1"}});
    // An unrelated setting, used to check that logout keeps what is not the account's.
    prefs.setObject("wifi", "ONLYWIFIISON");

    // Logout removes the user keys and the QQ and microblog sign-ins, empties the downloads and
    // play records, and keeps "wifi".
    Account::logout();
    for (const char* key : {"userid", "True_userid", "access_token", "openid", "SinaWeiboAuthData"})
        EXPECT_FALSE(prefs.contains(key)) << key;
    EXPECT_EQ(prefs.stringForKey("wifi"), "ONLYWIFIISON");
    EXPECT_TRUE(LessonDownloads::shared().rows().empty());
    EXPECT_TRUE(LessonPlayRecords::shared().records().empty());
    EXPECT_FALSE(LessonPlayRecords::shared().recordOfLesson(10001));

    // An answer that cannot be opened changes nothing more: the typed values stay.
    auto garbage = Account::applyLoginAnswer("<html>502</html>", "someone", "secret");
    EXPECT_EQ(garbage.result, Account::LoginResult::Ignored);
    EXPECT_FALSE(garbage.alert);
    EXPECT_EQ(prefs.stringForKey("userid"), "someone");
}

// Only prepareLogin runs before the failure, and it has already stored the typed account.
TEST_F(AccountFlow, NetworkFailureKeepsTheTypedValues) {
    auto url = Account::prepareLogin("kaoshi2026", "qinglan123");
    // The service is stopped after the URL is prepared, so the send fails at transport level.
    service.stop();
    auto result = send(url);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(Preferences::standard().stringForKey("userid"), "kaoshi2026");
    EXPECT_EQ(Account::networkFailureAlert().message, "请检查网络是否正常 没有找到可用的网络!");
}

// The cases run in order against the live service. The last one depends on the one before: its
// email differs only in letter case from the email just registered, and it expects the taken-email
// answer.
TEST_F(AccountFlow, RegistrationAnswers) {
    struct Case { RegistrationForm form; std::optional<std::string> message; bool registered; };
    std::vector<Case> cases = {
        {{"", "pw123456", "a@b.cn", "pw123456"}, "用户名、密码或电子邮箱 不能为空!", false},
        {{"short", "pw123456", "a@b.cn", "pw123456"}, "用户名长度不能小于六位,请重试!", false},
        {{"newstudent1", "pw123456", "not-an-email", "pw123456"}, "邮件格式不正确,请重试!", false},
        {{"newstudent1", "pw123456", "a@b.cn", "pw654321"}, "两次输入密码不一致,请重试!", false},
        {{"kaoshi2026", "pw123456", "new@b.cn", "pw123456"}, "用户名已存在，请输入新的用户名,请重试!", false},
        {{"备考学员小张", "pw 123456", "beikao@qinglan.cn", "pw 123456"}, "注册成功，已转入首页!", true},
        {{"newstudent2", "pw123456", "BeiKao@qinglan.cn", "pw123456"}, "您输入的邮箱已存在，请输入新的邮箱名,请重试!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.username + " " + c.form.useremail);
        auto result = send(Account::prepareRegistration(c.form));
        ASSERT_FALSE(result.error);
        auto outcome = Account::applyRegistrationAnswer(result.response.body);
        EXPECT_EQ(outcome.registered, c.registered);
        // Every case, the successful one included, must bring an alert.
        ASSERT_TRUE(outcome.alert);
        EXPECT_EQ(outcome.alert->message, *c.message);
    }
    // Registration does not log in; the new account can.
    EXPECT_FALSE(Preferences::standard().contains("userid"));
    // The account registered above, whose password contains a space, can log in.
    EXPECT_EQ(login("备考学员小张", "pw 123456").result, Account::LoginResult::LoggedIn);
}
