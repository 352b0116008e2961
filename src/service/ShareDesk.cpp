#include "ShareDesk.h"

#include "RandomText.h"
#include "ServiceContext.h"

namespace qlsvc {

std::optional<ShareFailure> shareFailureNamed(const std::string& name) {
    if (name == "qq.share") return ShareFailure::QqShare;
    if (name == "qq.token") return ShareFailure::QqToken;
    if (name == "microblog.post") return ShareFailure::MicroblogPost;
    if (name == "microblog.token") return ShareFailure::MicroblogToken;
    return std::nullopt;
}

// `body` is appended as given, so callers pass ready markup. `colour` goes into the style sheet
// twice, for the heading and the allow button.
std::string sharePage(const std::string& title, const std::string& body, const std::string& colour) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>"
           "body{font-family:sans-serif;margin:0;padding:14px;color:#333;background:#fafafa}"
           "h1{font-size:18px;margin:4px 0 12px;color:" + colour + "}.box{background:#fff;border:1px solid #e4e4e4;"
           "border-radius:6px;padding:8px 12px;margin:8px 0;font-size:14px;line-height:1.5}ul{margin:4px 0;padding-left:20px}"
           "li{font-size:13px}"
           ".note{color:#888;font-size:12px;word-break:break-all}form{margin:0}button{display:block;width:100%;padding:11px;"
           "margin:10px 0 0;font-size:16px;border:0;border-radius:6px}.allow{background:" + colour + ";color:#fff}"
           ".cancel{background:#e6e6e6;color:#333}</style><title>" + htmlEscape(title) + "</title></head><body><h1>" +
           htmlEscape(title) + "</h1>" + body + "</body></html>";
}

void sendSharePage(httplib::Response& res, const std::optional<Fault>& fault, const std::string& html, int status) {
    res.status = status;
    deliverBody(res, html, "text/html; charset=utf-8", fault);
}

void sendShareJson(httplib::Response& res, const std::optional<Fault>& fault, const nlohmann::json& answer, int status) {
    res.status = status;
    deliverBody(res, answer.dump(), "application/json; charset=utf-8", fault);
}

std::string decisionForms(const std::string& action, const std::map<std::string, std::string>& fields,
                          const std::string& allowLabel) {
    // Built once and shared by both forms; the map's order puts the fields in name order.
    std::string hidden;
    for (const auto& [name, value] : fields)
        hidden += "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">";
    auto form = [&](const char* decision, const std::string& cls, const std::string& label) {
        return "<form method=\"post\" action=\"" + htmlEscape(action) + "\">" + hidden +
               "<input type=\"hidden\" name=\"decision\" value=\"" + decision + "\"><button class=\"" + cls +
               "\" type=\"submit\">" + htmlEscape(label) + "</button></form>";
    };
    // Both forms carry the same hidden fields and differ only in `decision`, so the handler
    // receiving them reads the choice from that one field.
    return form("allow", "allow", allowLabel) + form("cancel", "cancel", "取消");
}

std::string ShareDesk::issueToken(const std::string& service, const std::string& user, long long lifetime,
                                  std::set<std::string> scope) {
    // Drawn before the lock is taken, which keeps the locked section short.
    std::string accessToken = randomHex(16);
    std::lock_guard lock(mutex_);
    // Expiry is now plus `lifetime`, so kMicroblogTokenLifetime (2592000) gives thirty days.
    tokens_[service + " " + accessToken] = {user, Clock::now() + std::chrono::seconds(lifetime), std::move(scope)};
    return accessToken;
}

std::optional<ShareToken> ShareDesk::token(const std::string& service, const std::string& accessToken) const {
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(service + " " + accessToken);
    // An expired token answers nothing here but stays in the map until revoked.
    if (it == tokens_.end() || it->second.expires <= Clock::now()) return std::nullopt;
    return it->second;
}

void ShareDesk::revoke(const std::string& service, const std::string& accessToken) {
    std::lock_guard lock(mutex_);
    // Erasing an unknown key changes nothing.
    tokens_.erase(service + " " + accessToken);
}

std::string ShareDesk::issueCode(const std::string& redirect) {
    std::string code = randomHex(12);
    std::lock_guard lock(mutex_);
    codes_[code] = redirect;
    return code;
}

std::optional<std::string> ShareDesk::takeCode(const std::string& code) {
    std::lock_guard lock(mutex_);
    auto it = codes_.find(code);
    if (it == codes_.end()) return std::nullopt;
    // Copied out before the erase, which invalidates `it`.
    std::string redirect = it->second;
    codes_.erase(it);
    return redirect;
}

void ShareDesk::failNext(ShareFailure failure) {
    std::lock_guard lock(mutex_);
    failures_.insert(failure);
}

bool ShareDesk::takeFailure(ShareFailure failure) {
    std::lock_guard lock(mutex_);
    // erase returns 1 for a set switch, so this is true once, then false until failNext sets it
    // again.
    return failures_.erase(failure) > 0;
}

void ShareDesk::resetSwitches() {
    std::lock_guard lock(mutex_);
    // Only the switches are cleared; tokens and codes stay.
    failures_.clear();
}

}  // namespace qlsvc
