#pragma once
// What the QQ and microblog stand-ins keep between calls: the identifiers the client is
// configured with, the demo user of each service, the tokens and codes they have handed out,
// and the switches that make their next call fail.

#include "Faults.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace qlsvc {

// The identifiers each service issued to the school's app; --write-config hands them to the client.
inline constexpr const char* kQqAppId = "101826543";
inline constexpr const char* kMicroblogAppKey = "3852017460";
inline constexpr const char* kMicroblogAppSecret = "c18e4b2af9037d65e2c4a19b8f0d3e76";
// The one user who signs in on each service's page.
inline constexpr const char* kQqDemoOpenId = "5A1C0E7B93D24F68B1E2C3D4A5B6C7D8";
inline constexpr const char* kMicroblogDemoUid = "5820260101";

// How long a token lasts, in seconds.
inline constexpr long long kQqTokenLifetime = 7776000;        // 90 days
inline constexpr long long kMicroblogTokenLifetime = 2592000;  // 30 days

// Switches that make the next call of a kind fail; each is used up by that call.
enum class ShareFailure {
    QqShare,         // the next add_share is refused
    QqToken,         // the next QQ call carrying a token finds it expired, and the token is gone
    MicroblogPost,   // the next statuses/update.json answers an error
    MicroblogToken,  // the next microblog call carrying a token finds it expired, and the token is gone
};
std::optional<ShareFailure> shareFailureNamed(const std::string& name);  // "qq.share", "qq.token", ...

// A page of one of the services: `title` as heading in `colour`, then `body` (HTML).
std::string sharePage(const std::string& title, const std::string& body, const std::string& colour);
// Answers with a page, or with JSON, under the fault switches.
void sendSharePage(httplib::Response& res, const std::optional<Fault>& fault, const std::string& html, int status = 200);
void sendShareJson(httplib::Response& res, const std::optional<Fault>& fault, const nlohmann::json& answer, int status = 200);
// The two buttons of an authorisation page: forms posting `fields` and decision=allow (labelled
// `allowLabel`) or decision=cancel (取消) to `action`.
std::string decisionForms(const std::string& action, const std::map<std::string, std::string>& fields,
                          const std::string& allowLabel);

struct ShareToken {
    std::string user;                                   // open id or user id
    std::chrono::system_clock::time_point expires;
    std::set<std::string> scope;                        // QQ: the permissions granted
};

class ShareDesk {
public:
    using Clock = std::chrono::system_clock;

    // Issues an access token (and returns it) for `user`, valid for `lifetime` seconds.
    std::string issueToken(const std::string& service, const std::string& user, long long lifetime,
                           std::set<std::string> scope = {});
    // The token's grant while it is known and unexpired.
    std::optional<ShareToken> token(const std::string& service, const std::string& accessToken) const;
    void revoke(const std::string& service, const std::string& accessToken);

    // One-use codes of the microblog's log-in, each tied to the redirect address it was issued for.
    std::string issueCode(const std::string& redirect);
    // The redirect address of a code, which is used up; nothing for an unknown or used one.
    std::optional<std::string> takeCode(const std::string& code);

    void failNext(ShareFailure failure);
    // True (and the switch is used up) when the switch is set.
    bool takeFailure(ShareFailure failure);
    void resetSwitches();

private:
    mutable std::mutex mutex_;
    std::map<std::string, ShareToken> tokens_;  // "<service> <token>"
    std::map<std::string, std::string> codes_;
    std::set<ShareFailure> failures_;
};

}  // namespace qlsvc
