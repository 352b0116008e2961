/*
 * Builds the login and registration requests, stores what the user typed in Preferences, and turns
 * the server's answers into outcomes and alerts. A login runs in order: checkLoginFields, then
 * prepareLogin, which stores the typed values and builds the address, then applyLoginAnswer on the
 * reply. Both apply methods read the body through openAnswer and errorCode, so a body that cannot
 * be opened behaves like an answer with no error code. logout undoes what a login and later use
 * leave behind: downloads, login state, share sign-ins and play records.
 */
#include "account/Account.h"

#include "api/Endpoints.h"
#include "api/Records.h"
#include "database/CourseStudyRecords.h"
#include "database/LessonPlayRecords.h"
#include "download/LessonDownloads.h"
#include "platform/Preferences.h"
#include "protocol/Envelope.h"
#include "protocol/LoginState.h"
#include "share/MicroblogClient.h"
#include "share/QqClient.h"

namespace ql {

namespace {

// Used both before sending and again on the answer, so the typed values are stored even when the
// login then fails.
void storeTyped(const std::string& account, const std::string& password) {
    auto& prefs = Preferences::standard();
    prefs.setObject("userid", account);
    LoginState::setStoredPassword(password);
}

// The answer object, or an empty one when the body cannot be opened or parsed.
nlohmann::json openAnswer(std::string_view body) {
    // Parsing without exceptions yields a non-object on bad text, so every failure becomes an
    // empty object and callers can call find without checking.
    auto text = Envelope::open(body);
    if (!text) return nlohmann::json::object();
    auto answer = nlohmann::json::parse(*text, nullptr, false);
    return answer.is_object() ? answer : nlohmann::json::object();
}

// 0 when there is no error object or no returncode; 0 matches no case in either switch, so such
// answers fall to default.
long long errorCode(const nlohmann::json& answer) {
    auto error = answer.find("error");
    if (error == answer.end() || !error->is_object()) return 0;
    auto code = error->find("returncode");
    return code == error->end() ? 0 : integerOf(*code);
}

// Stores one account value; an absent value removes the key (the store keeps no null).
void keepValue(Preferences& prefs, const Text& value, const char* prefKey, bool asText) {
    if (!value) {
        prefs.removeObject(prefKey);
    } else if (asText && value->is_number()) {
        prefs.setObject(prefKey, textOf(*value));
    } else {
        prefs.setObject(prefKey, *value);
    }
}

}  // namespace

void Account::keepAccountValues(const RecordList& accounts) {
    auto records = recordsOf<AccountRecord>(accounts);
    // An empty list removes nothing, so earlier values stay; with several records the keys are
    // overwritten in turn and the last record's values remain.
    if (records.empty()) return;
    auto& prefs = Preferences::standard();
    for (const auto& a : records) {
        keepValue(prefs, a.Userid, "True_userid", true);
        keepValue(prefs, a.Userpoint, "Userpoint", false);
        keepValue(prefs, a.UserFace, "UserFace", false);
    }
    prefs.synchronize();
}

std::optional<AccountAlert> Account::checkLoginFields(const std::string& account, const std::string& password) {
    if (account.empty() || password.empty()) return AccountAlert{"用户名或密码不能为空!"};
    return std::nullopt;
}

std::string Account::prepareLogin(const std::string& account, const std::string& password) {
    storeTyped(account, password);
    auto& prefs = Preferences::standard();
    prefs.synchronize();
    // The address is built from the values read back from the store, which is why the store is
    // flushed first.
    return Endpoints::apiUrlRaw(Host::Main, "login.php",
                                Endpoints::loginParams(prefs.stringForKey("userid"), LoginState::storedPassword()));
}

Account::LoginOutcome Account::applyLoginAnswer(std::string_view body, const std::string& account,
                                                const std::string& password) {
    // Parsed before the typed values are stored again, but the answer does not change what
    // storeTyped writes.
    auto answer = openAnswer(body);
    storeTyped(account, password);
    auto& prefs = Preferences::standard();
    auto user = answer.find("user");
    // With no user object the error code decides: {"error":{"returncode":-2}} gives Rejected with
    // the wrong-password alert; a missing or unknown code gives Ignored with no alert and leaves
    // the login state as it is.
    if (user == answer.end() || !user->is_object()) {
        switch (errorCode(answer)) {
            case -2:
                LoginState::reset();
                return {LoginResult::Rejected, AccountAlert{"用户名或密码不正确,请重试!"}};
            case -1:
                LoginState::reset();
                return {LoginResult::Rejected, AccountAlert{"用户名或密码不能为空!"}};
            default:
                prefs.synchronize();
                return {LoginResult::Ignored, std::nullopt};
        }
    }
    prefs.setObject("userid", account);
    auto id = user->find("userid");
    // "%@" of the id: a number is stored as its decimal text.
    prefs.setObject("True_userid", id == user->end() ? std::string() : textOf(*id));
    prefs.synchronize();
    LoginState::setStoredPassword(password);
    prefs.synchronize();
    // Runs only after the user's values are stored and flushed.
    restoreDownloads();
    return {LoginResult::LoggedIn, std::nullopt};
}

std::string Account::prepareRegistration(const RegistrationForm& form) {
    auto& prefs = Preferences::standard();
    prefs.setObject("username", form.username);
    prefs.setObject("password", form.password);
    prefs.setObject("useremail", form.useremail);
    prefs.setObject("repassword", form.repassword);
    prefs.synchronize();
    return Endpoints::apiUrlRaw(Host::Main, "reg.php",
                                Endpoints::regParams(form.username, form.password, form.useremail, form.repassword));
}

Account::RegistrationOutcome Account::applyRegistrationAnswer(std::string_view body) {
    auto answer = openAnswer(body);
    // Any "user" value counts here, even a non-object, unlike the login answer.
    if (answer.contains("user")) return {true, AccountAlert{"注册成功，已转入首页!"}};
    switch (errorCode(answer)) {
        case -1: return {false, AccountAlert{"用户名、密码或电子邮箱 不能为空!"}};
        case -2: return {false, AccountAlert{"用户名长度不能小于六位,请重试!"}};
        case -3: return {false, AccountAlert{"邮件格式不正确,请重试!"}};
        case -4: return {false, AccountAlert{"两次输入密码不一致,请重试!"}};
        case -5: return {false, AccountAlert{"用户名已存在，请输入新的用户名,请重试!"}};
        case -6: return {false, AccountAlert{"您输入的邮箱已存在，请输入新的邮箱名,请重试!"}};
        // Unknown codes, including a body that did not open, give no alert.
        default: return {false, std::nullopt};
    }
}

void Account::restoreDownloads() { LessonDownloads::shared().restore(); }

void Account::logout() {
    LessonDownloads::shared().dropAll();
    LoginState::reset();
    // The phone may pass to someone else: the QQ and microblog sign-ins leave with the user, or
    // the next one would share in their name.
    auto& prefs = Preferences::standard();
    // The downloads are dropped before the login state is reset.
    for (const char* key : {kQqTokenKey, kQqOpenIdKey, kMicroblogAuthKey}) prefs.removeObject(key);
    prefs.synchronize();
    // What was played belongs to the user who leaves; the lesson files stay on disk.
    LessonPlayRecords::shared().removeAll();
    CourseStudyRecords::shared().removeAll();
}

HttpRequestOptions Account::requestFor(const std::string& url) {
    HttpRequestOptions request;
    request.url = url;
    // No response cache, so every answer comes from the network.
    request.useResponseCache = false;
    return request;
}

}  // namespace ql
