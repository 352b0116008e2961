#pragma once
// The QQ SDK port: signs the app in with the QQ service and shares to the user's QQ space, over
// HTTP at the configured service address.
//
//  - Authorisation happens on the service's own page, shown in the app's web view at
//    authoriseUrl(). The page ends at the redirect address; the view stops there and hands the
//    address to finishAuthorisation(), which reads the outcome. A sign-in is kept, as the SDK
//    keeps it, in the preferences "access_token" and "openid".
//  - logInWithToken() takes a stored token with an expiry date as the sign-in and asks the
//    service whose it is (GET <service>/me?access_token=T), which gives the open id.
//  - addShare() posts the share (POST <service>/add_share) and says whether the service took it.
//  - logOut() forgets the sign-in and removes "access_token" and "openid".
//
// Answers arrive on the given main queue. A call that cannot reach the service reports NoNetwork.
// Destroying the client cancels its calls: no callback runs after that, and a posted one that
// finds the client gone does nothing. Use it on the main queue's thread only.

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Preferences.h"
#include "platform/WeakRef.h"
#include "share/RedirectAddress.h"
#include "share/ShareSettings.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ql {

inline constexpr const char* kQqTokenKey = "access_token";
inline constexpr const char* kQqOpenIdKey = "openid";

class QqClient : public Trackable {
public:
    using Clock = std::chrono::system_clock;
    enum class LogIn { Done, Failed, NoNetwork };
    enum class Share { Accepted, Refused, NoNetwork };

    // The permissions the app asks for, in the order it asks.
    static const std::vector<std::string>& permissions();
    // The expiry given with a stored token, whose real expiry the app does not keep.
    static Clock::time_point distantFuture();

    explicit QqClient(QqSettings settings, Preferences& prefs = Preferences::standard(),
                      MainQueue& queue = MainQueue::main());
    ~QqClient();
    QqClient(const QqClient&) = delete;
    QqClient& operator=(const QqClient&) = delete;

    // The authorisation page asking for `permissions`.
    std::string authoriseUrl(const std::vector<std::string>& permissions) const;
    const RedirectAddress& redirectAddress() const { return redirect_; }
    // Reads the outcome that the page brought to the redirect address: Done with a token and an
    // open id (kept, and stored in the preferences), Failed when it was cancelled or unreadable.
    LogIn finishAuthorisation(const std::string& redirectedUrl);

    // Takes `accessToken`, valid until `expiry`, as the sign-in and asks the service for its open
    // id. Done once it is known; Failed for no token or one the service does not know.
    void logInWithToken(const std::string& accessToken, Clock::time_point expiry, std::function<void(LogIn)> done);
    // A token and an open id, before their expiry.
    bool isSessionValid() const;

    // Shares to the user's QQ space with `params` ("title", "url", "comment", "summary", "images",
    // "source"): Accepted only when the service took the share.
    void addShare(const std::map<std::string, std::string>& params, std::function<void(Share)> done);

    // Forgets the sign-in and removes "access_token" and "openid"; `done` runs afterwards, on the queue.
    void logOut(std::function<void()> done = {});

    const std::string& accessToken() const { return token_; }
    const std::string& openId() const { return openId_; }
    Clock::time_point expiry() const { return expiry_; }

private:
    HttpRequestOptions request(const std::string& path, const std::string& method, const std::string& form) const;
    void forget();

    QqSettings settings_;
    RedirectAddress redirect_;
    Preferences& prefs_;
    MainQueue& queue_;
    std::string token_, openId_;
    Clock::time_point expiry_{};
    HttpCallPtr logInCall_, shareCall_;
};

}  // namespace ql
