/*
 * Implements the QqClient declared in its header: it builds form-encoded HTTP requests to the
 * configured service address, reads authorisation outcomes from the redirect address, checks a
 * token through /me, posts shares, and keeps the token and open id in the preferences. logInCall_
 * and shareCall_ each hold at most one call; starting a new one cancels the earlier one, and each
 * callback clears its slot before calling done. Network callbacks capture `this` and rely on the
 * destructor's cancel, while results that are only posted to the queue hold a WeakRef instead.
 */
#include "share/QqClient.h"

#include "share/FormFields.h"

#include <nlohmann/json.hpp>

namespace ql {

namespace {

std::string joined(const std::vector<std::string>& items, char separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// A transport error or any status but 200 gives null JSON. Parsing without exceptions turns a
// malformed body into a discarded value, which is not an object, so both callers read it as no
// answer.
nlohmann::json answerOf(const HttpResult& result) {
    if (result.error || result.response.status != 200) return nlohmann::json();
    return nlohmann::json::parse(result.response.body, nullptr, false);
}

// Empty for a non-object, a missing key or a non-string value; callers take empty as failure.
std::string textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

const std::vector<std::string>& QqClient::permissions() {
    static const std::vector<std::string> list = {"get_user_info", "add_share",  "add_topic", "add_one_blog",   "list_album",
                                                  "upload_pic",    "list_photo", "add_album", "check_page_fans"};
    return list;
}

QqClient::Clock::time_point QqClient::distantFuture() {
    return std::chrono::sys_days{std::chrono::year{4001} / 1 / 1};
}

QqClient::QqClient(QqSettings settings, Preferences& prefs, MainQueue& queue)
    : settings_(std::move(settings)), redirect_(settings_.redirectAddress), prefs_(prefs), queue_(queue) {}

QqClient::~QqClient() {
    for (const auto& call : {logInCall_, shareCall_})
        if (call) call->cancel();
}

// GET carries the encoded form in the query, for example "/me" with "access_token=T" gives
// serviceAddress + "/me?access_token=T"; other methods send it as a url-encoded body. The response
// cache is off so every check and share reaches the service.
HttpRequestOptions QqClient::request(const std::string& path, const std::string& method, const std::string& form) const {
    HttpRequestOptions outgoing;
    outgoing.method = method;
    outgoing.url = settings_.serviceAddress + path;
    if (method == "GET") {
        outgoing.url += "?" + form;
    } else {
        outgoing.body = form;
        outgoing.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    }
    outgoing.useResponseCache = false;
    return outgoing;
}

std::string QqClient::authoriseUrl(const std::vector<std::string>& permissions) const {
    return settings_.serviceAddress + "/authorize?" +
           formEncode({{"client_id", settings_.appId},
                       {"redirect_uri", settings_.redirectAddress},
                       {"scope", joined(permissions, ',')},
                       {"response_type", "token"}});
}

// Fields come from both query and fragment, with the fragment winning. atoll gives 0 for a missing
// or non-numeric "expires_in", so such an outcome fails like a refusal. On failure the current
// sign-in is left untouched. Only the token and open id are stored; the expiry lives in memory
// only. Example: "#access_token=T&openid=O&expires_in=7776000" sets the expiry to now plus 7776000
// seconds.
QqClient::LogIn QqClient::finishAuthorisation(const std::string& redirectedUrl) {
    if (!redirect_.matches(redirectedUrl)) return LogIn::Failed;
    auto fields = RedirectAddress::outcome(redirectedUrl);
    const std::string token = fields["access_token"], openId = fields["openid"];
    long long lifetime = std::atoll(fields["expires_in"].c_str());
    if (token.empty() || openId.empty() || lifetime <= 0) return LogIn::Failed;
    token_ = token;
    openId_ = openId;
    expiry_ = Clock::now() + std::chrono::seconds(lifetime);
    prefs_.setObject(kQqTokenKey, token_);
    prefs_.setObject(kQqOpenIdKey, openId_);
    prefs_.synchronize();
    return LogIn::Done;
}

// Cancelling the pending call first keeps an older /me answer from setting openId_. Clearing
// openId_ keeps isSessionValid false until the service answers.
void QqClient::logInWithToken(const std::string& accessToken, Clock::time_point expiry, std::function<void(LogIn)> done) {
    if (logInCall_) logInCall_->cancel();
    token_ = accessToken;
    openId_.clear();
    expiry_ = expiry;
    // Failed is posted rather than called directly, so done always runs later on the queue; the
    // WeakRef drops it if the client is gone by then.
    if (accessToken.empty()) {
        WeakRef<QqClient> self(this);
        queue_.post([self, done = std::move(done)] {
            if (self.get()) done(LogIn::Failed);
        });
        return;
    }
    logInCall_ = httpLoad(
        request("/me", "GET", formEncode({{"access_token", accessToken}})),
        [this, done = std::move(done)](HttpResult result) {
            logInCall_.reset();
            // A transport error reports NoNetwork. Any answer without a string "openid" (non-200
            // or bad JSON) reports Failed, which leaves token_ set but the session invalid.
            if (result.error) return done(LogIn::NoNetwork);
            const std::string openId = textOf(answerOf(result), "openid");
            if (openId.empty()) return done(LogIn::Failed);
            openId_ = openId;
            done(LogIn::Done);
        },
        queue_);
}

bool QqClient::isSessionValid() const { return !token_.empty() && !openId_.empty() && Clock::now() < expiry_; }

void QqClient::addShare(const std::map<std::string, std::string>& params, std::function<void(Share)> done) {
    if (shareCall_) shareCall_->cancel();
    // The fixed fields come first, followed by the caller's params in key order.
    FormList form = {{"access_token", token_}, {"oauth_consumer_key", settings_.appId}, {"openid", openId_}};
    form.insert(form.end(), params.begin(), params.end());
    shareCall_ = httpLoad(
        request("/add_share", "POST", formEncode(form)),
        [this, done = std::move(done)](HttpResult result) {
            shareCall_.reset();
            if (result.error) return done(Share::NoNetwork);
            const auto answer = answerOf(result);
            auto ret = answer.is_object() ? answer.find("ret") : answer.end();
            // Accepted only when the answer is an object whose "ret" equals 0; a non-200 status or
            // a missing "ret" gives Refused.
            done(answer.is_object() && ret != answer.end() && *ret == 0 ? Share::Accepted : Share::Refused);
        },
        queue_);
}

// Clears memory and both preference keys, then synchronize writes the store to storage.
void QqClient::forget() {
    token_.clear();
    openId_.clear();
    expiry_ = {};
    prefs_.removeObject(kQqTokenKey);
    prefs_.removeObject(kQqOpenIdKey);
    prefs_.synchronize();
}

// Nothing is sent to the service. Both calls are cancelled and reset so no answer arrives after
// the sign-in is gone, and done is posted and then dropped if the client was destroyed.
void QqClient::logOut(std::function<void()> done) {
    for (auto* call : {&logInCall_, &shareCall_}) {
        if (*call) (*call)->cancel();
        call->reset();
    }
    forget();
    if (!done) return;
    WeakRef<QqClient> self(this);
    queue_.post([self, done = std::move(done)] {
        if (self.get()) done();
    });
}

}  // namespace ql
