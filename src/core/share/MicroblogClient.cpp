/*
 * Drives an OAuth 2 sign-in with the microblog service and calls its API. finishLogIn trades the
 * redirect's code for a token at oauth2/access_token, request sends API calls carrying that token,
 * and logOut revokes it at oauth2/revoke. The sign-in lives in signIn_; it is saved to and
 * restored from the preferences under kMicroblogAuthKey, with the expiry stored as seconds since
 * the clock's epoch. Each kind of call keeps its own handle, a new call of the same kind cancels
 * the one in flight, and the destructor cancels all three.
 */
#include "share/MicroblogClient.h"

#include "platform/JsonInteger.h"

#include <algorithm>

namespace ql {

namespace {

constexpr const char* kTokenKey = "AccessTokenKey";
constexpr const char* kExpiryKey = "ExpirationDateKey";
constexpr const char* kUserKey = "UserIDKey";
constexpr const char* kRefreshKey = "refresh_token";

// A numeric id (a JSON integer) becomes decimal text, and any other kind of value gives "".
std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return {};
    return it->is_string() ? it->get<std::string>() : it->is_number_integer() ? it->dump() : std::string();
}

// The moment a count of seconds after `from`, as far as the clock reaches either way: whatever
// number the stored sign-in or the service gave makes a moment the clock can hold.
std::chrono::system_clock::time_point secondsAfter(std::chrono::system_clock::time_point from, const nlohmann::json& count) {
    using std::chrono::duration_cast, std::chrono::seconds;
    // reach is the largest whole count of seconds the clock's duration holds, minus one. Both the
    // count and the sum are clamped to plus or minus reach, so converting back to a duration stays
    // in range. A count of 7200 gives from plus two hours.
    const long long reach = duration_cast<seconds>(std::chrono::system_clock::duration::max()).count() - 1;
    const long long start = duration_cast<seconds>(from.time_since_epoch()).count();
    const long long at = std::clamp(start + std::clamp(integerOf(count), -reach, reach), -reach, reach);
    return std::chrono::system_clock::time_point(duration_cast<std::chrono::system_clock::duration>(seconds(at)));
}

void cancel(HttpCallPtr& call) {
    if (call) call->cancel();
    call.reset();
}

}  // namespace

std::optional<MicroblogSignIn> MicroblogClient::storedSignIn(const Preferences& prefs) {
    auto stored = prefs.objectForKey(kMicroblogAuthKey);
    if (!stored || !stored->is_object()) return std::nullopt;
    for (const char* key : {kTokenKey, kExpiryKey, kUserKey})
        if (!stored->contains(key)) return std::nullopt;
    MicroblogSignIn signIn;
    signIn.accessToken = textOf(*stored, kTokenKey);
    signIn.userId = textOf(*stored, kUserKey);
    signIn.refreshToken = textOf(*stored, kRefreshKey);
    const auto& expiry = (*stored)[kExpiryKey];
    // The stored expiry is an absolute number of seconds, so it is added to the epoch. A
    // non-numeric expiry leaves MicroblogSignIn's default expiry in place.
    if (expiry.is_number()) signIn.expiry = secondsAfter(Clock::time_point(), expiry);
    return signIn;
}

MicroblogClient::MicroblogClient(MicroblogSettings settings, MainQueue& queue)
    : settings_(std::move(settings)), redirect_(settings_.redirectAddress), queue_(queue) {}

MicroblogClient::~MicroblogClient() {
    cancel(logInCall_);
    cancel(requestCall_);
    cancel(logOutCall_);
}

bool MicroblogClient::restore(const Preferences& prefs) {
    signIn_ = storedSignIn(prefs);
    return signIn_.has_value();
}

bool MicroblogClient::isSignInValid() const {
    // A sign-in is valid only when it has a non-empty token and its expiry is still ahead.
    return signIn_ && !signIn_->accessToken.empty() && Clock::now() < signIn_->expiry;
}

void MicroblogClient::storeSignIn(Preferences& prefs) const {
    if (!signIn_) return;
    // Stored in whole seconds, so any fraction of a second is dropped.
    const long long expiry = std::chrono::duration_cast<std::chrono::seconds>(signIn_->expiry.time_since_epoch()).count();
    prefs.setObject(kMicroblogAuthKey, {{kTokenKey, signIn_->accessToken},
                                        {kExpiryKey, expiry},
                                        {kUserKey, signIn_->userId},
                                        {kRefreshKey, signIn_->refreshToken}});
    prefs.synchronize();
}

std::string MicroblogClient::authoriseUrl() const {
    return settings_.serviceAddress + "/oauth2/authorize?" +
           formEncode({{"client_id", settings_.appKey}, {"redirect_uri", settings_.redirectAddress}, {"response_type", "code"}});
}

HttpCallPtr MicroblogClient::post(const std::string& url, const FormList& form, std::function<void(HttpResult)> done) {
    HttpRequestOptions outgoing;
    outgoing.url = url;
    outgoing.method = "POST";
    outgoing.body = formEncode(form);
    outgoing.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    outgoing.useResponseCache = false;
    return httpLoad(outgoing, std::move(done), queue_);
}

void MicroblogClient::finishLogIn(const std::string& redirectedUrl, std::function<void(LogIn)> done) {
    cancel(logInCall_);
    auto fields = RedirectAddress::outcome(redirectedUrl);
    // A missing "code" reads as "".
    const std::string code = fields["code"];
    if (!redirect_.matches(redirectedUrl) || code.empty()) {
        // A matching redirect that carries "error" gives Cancelled. A redirect that does not
        // match, or a matching one with neither code nor error, gives Failed.
        const LogIn outcome = redirect_.matches(redirectedUrl) && fields.contains("error") ? LogIn::Cancelled : LogIn::Failed;
        WeakRef<MicroblogClient> self(this);
        // The outcome is posted rather than called directly, so done always runs after finishLogIn
        // returns. The posted call skips done when self.get() gives nothing.
        queue_.post([self, outcome, done = std::move(done)] {
            if (self.get()) done(outcome);
        });
        return;
    }
    logInCall_ = post(settings_.serviceAddress + "/oauth2/access_token",
                      {{"client_id", settings_.appKey},
                       {"client_secret", settings_.appSecret},
                       {"grant_type", "authorization_code"},
                       {"code", code},
                       {"redirect_uri", settings_.redirectAddress}},
                      [this, done = std::move(done)](HttpResult result) {
                          // The handle is cleared first, so done runs with no login call
                          // outstanding.
                          logInCall_.reset();
                          // A transport error or a non-200 status gives a null value, and a body
                          // that does not parse gives a discarded value. Neither is an object, so
                          // both lead to Failed.
                          auto answer = result.error || result.response.status != 200
                                            ? nlohmann::json()
                                            : nlohmann::json::parse(result.response.body, nullptr, false);
                          auto lifetime = answer.is_object() ? answer.value("expires_in", nlohmann::json()) : nlohmann::json();
                          if (!answer.is_object() || !lifetime.is_number() || textOf(answer, "access_token").empty() ||
                              textOf(answer, "uid").empty())
                              return done(LogIn::Failed);
                          // The expiry is now plus expires_in, so 86400 gives one day ahead.
                          signIn_ = MicroblogSignIn{textOf(answer, "access_token"),
                                                    secondsAfter(Clock::now(), lifetime),
                                                    textOf(answer, "uid"), textOf(answer, "refresh_token")};
                          done(LogIn::LoggedIn);
                      });
}

void MicroblogClient::request(const std::string& path, const std::string& method, const FormList& params,
                              std::function<void(MicroblogAnswer)> done) {
    cancel(requestCall_);
    // access_token always comes first, and it is empty when there is no sign-in.
    FormList form = {{"access_token", signIn_ ? signIn_->accessToken : std::string()}};
    form.insert(form.end(), params.begin(), params.end());
    auto answered = [this, done = std::move(done)](HttpResult result) {
        requestCall_.reset();
        MicroblogAnswer answer;
        // On a transport error, done gets the answer with its default fields.
        if (result.error) return done(answer);
        answer.status = result.response.status;
        answer.result = nlohmann::json::parse(result.response.body, nullptr, false);
        if (answer.result.is_discarded()) answer.result = nullptr;
        // Succeeded needs a 2xx status and a JSON object with neither error_code nor error. For
        // example, status 200 with {"error_code":21327} gives Refused.
        const bool error = !answer.result.is_object() || answer.result.contains("error_code") || answer.result.contains("error");
        answer.kind = answer.status / 100 == 2 && !error ? MicroblogAnswer::Kind::Succeeded : MicroblogAnswer::Kind::Refused;
        if (answer.result.is_object() && answer.result.value("error_code", nlohmann::json()).is_number_integer())
            answer.errorCode = answer.result["error_code"].get<int>();
        // Dropping the sign-in makes isSignInValid false until the next login.
        if (answer.tokenRefused()) signIn_.reset();
        done(std::move(answer));
    };
    const std::string url = settings_.serviceAddress + "/" + path;
    // POST sends the form as the body; any other method puts it in the query string.
    if (method == "POST") {
        requestCall_ = post(url, form, std::move(answered));
        return;
    }
    HttpRequestOptions outgoing;
    outgoing.url = url + "?" + formEncode(form);
    outgoing.method = method;
    outgoing.useResponseCache = false;
    requestCall_ = httpLoad(outgoing, std::move(answered), queue_);
}

void MicroblogClient::logOut(std::function<void()> done) {
    cancel(logInCall_);
    cancel(requestCall_);
    cancel(logOutCall_);
    // The token is read before the reset so that the revoke request can still send it.
    const std::string token = signIn_ ? signIn_->accessToken : std::string();
    signIn_.reset();
    auto finished = [done = std::move(done)](HttpResult) {
        if (done) done();
    };
    // With no token there is nothing to revoke, but done is still posted on the queue, so it runs
    // later just as it would after a revoke.
    if (token.empty()) {
        WeakRef<MicroblogClient> self(this);
        queue_.post([self, finished = std::move(finished)]() mutable {
            if (self.get()) finished({});
        });
        return;
    }
    // done runs whatever the revoke's result.
    logOutCall_ = post(settings_.serviceAddress + "/oauth2/revoke", {{"access_token", token}}, [this, finished](HttpResult result) {
        logOutCall_.reset();
        finished(std::move(result));
    });
}

}  // namespace ql
