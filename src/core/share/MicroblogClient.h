#pragma once
// The microblog SDK port: signs the app in with the microblog service and calls its API, over
// HTTP at the configured service address.
//
//  - Log-in happens on the service's own page, shown in the app's web view at authoriseUrl().
//    The page ends at the redirect address with a one-use code (or with the user's refusal); the
//    view stops there and hands the address to finishLogIn(), which exchanges the code, with the
//    application key and secret, for the sign-in: access token, expiry, user id, refresh token.
//  - The app keeps the sign-in in the preference "SinaWeiboAuthData", a dictionary of
//    "AccessTokenKey", "ExpirationDateKey" (seconds since 1970), "UserIDKey" and "refresh_token"
//    (storeSignIn), and gives it back to a new client with restore().
//  - request() calls an API path ("statuses/update.json") with form parameters and the token.
//  - logOut() gives the token back to the service and forgets the sign-in.
//
// Answers arrive on the given main queue. Destroying the client cancels its calls: no callback
// runs after that, and a posted one that finds the client gone does nothing. Use it on the main
// queue's thread only.

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Preferences.h"
#include "platform/WeakRef.h"
#include "share/FormFields.h"
#include "share/RedirectAddress.h"
#include "share/ShareSettings.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace ql {

inline constexpr const char* kMicroblogAuthKey = "SinaWeiboAuthData";

struct MicroblogSignIn {
    std::string accessToken;
    std::chrono::system_clock::time_point expiry;
    std::string userId;
    std::string refreshToken;
};

// What an API call came back with.
struct MicroblogAnswer {
    enum class Kind {
        Succeeded,   // a 2xx answer that is no error
        Refused,     // the service answered with an error (or with nothing it could mean)
        NoAnswer,    // the service could not be reached
    };
    Kind kind = Kind::NoAnswer;
    long status = 0;
    nlohmann::json result;   // the answer as JSON (null when it was none)
    int errorCode = 0;       // the service's "error_code" of a refusal, else 0

    // The service no longer takes the token (unknown, revoked or expired): a new log-in is due.
    bool tokenRefused() const { return kind == Kind::Refused && status == 401; }
};

class MicroblogClient : public Trackable {
public:
    using Clock = std::chrono::system_clock;
    enum class LogIn { LoggedIn, Cancelled, Failed };

    // The stored sign-in, only when "SinaWeiboAuthData" holds all three of "AccessTokenKey",
    // "ExpirationDateKey" and "UserIDKey". An expiry that is not a number reads as long past.
    static std::optional<MicroblogSignIn> storedSignIn(const Preferences& prefs);

    explicit MicroblogClient(MicroblogSettings settings, MainQueue& queue = MainQueue::main());
    ~MicroblogClient();
    MicroblogClient(const MicroblogClient&) = delete;
    MicroblogClient& operator=(const MicroblogClient&) = delete;

    // Takes the stored sign-in of `prefs` when there is a whole one, else has none (one forgotten in
    // the store, by a logout or another screen, is not used); true when it has one.
    bool restore(const Preferences& prefs);
    const std::optional<MicroblogSignIn>& signIn() const { return signIn_; }
    // A sign-in before its expiry.
    bool isSignInValid() const;
    // Writes the sign-in to "SinaWeiboAuthData" (the four keys) and writes the store to storage.
    void storeSignIn(Preferences& prefs) const;

    std::string authoriseUrl() const;
    const RedirectAddress& redirectAddress() const { return redirect_; }
    // Reads the outcome the log-in page brought to the redirect address and, for a code,
    // exchanges it for the sign-in. Cancelled when the user refused; Failed when the outcome is
    // unreadable or the exchange did not give a sign-in.
    void finishLogIn(const std::string& redirectedUrl, std::function<void(LogIn)> done);

    // Calls the API `path` with `method` ("GET" or "POST") and `params`, carrying the token. An
    // answer that says the token is no longer taken also ends the sign-in.
    void request(const std::string& path, const std::string& method, const FormList& params,
                 std::function<void(MicroblogAnswer)> done);

    // Gives the token back to the service and forgets the sign-in; `done` runs once the service
    // has answered (or could not be reached).
    void logOut(std::function<void()> done = {});

private:
    HttpCallPtr post(const std::string& url, const FormList& form, std::function<void(HttpResult)> done);

    MicroblogSettings settings_;
    RedirectAddress redirect_;
    MainQueue& queue_;
    std::optional<MicroblogSignIn> signIn_;
    HttpCallPtr logInCall_, requestCall_, logOutCall_;
};

}  // namespace ql
