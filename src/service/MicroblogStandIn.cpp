// The microblog service, as the app's microblog SDK port reaches it: a log-in page shown in the
// app that hands back a one-use code, the exchange of that code for a token, and posting. Main
// host only, every path under /microblog. The app is registered with the key kMicroblogAppKey, the
// secret kMicroblogAppSecret and the redirect address http://<main> (the main host's root address,
// without a trailing slash); one demo user (user id kMicroblogDemoUid) signs in.
//
//   GET  /microblog/oauth2/authorize?client_id=KEY&redirect_uri=URI&response_type=code
//                        the log-in page: the app's name and key, where it returns to, and the
//                        buttons 授权 and 取消 (forms posting the same fields with
//                        decision=allow|cancel to the address below). An unknown key, a redirect_uri
//                        other than the registered one or another response_type: a 400 page.
//   POST /microblog/oauth2/authorize   decision=allow: 302 to URI/?code=C (C serves once, for URI);
//                        decision=cancel: 302 to URI/?error=access_denied&error_code=40010
//   POST /microblog/oauth2/access_token   form client_id, client_secret, grant_type=authorization_code,
//                        code, redirect_uri -> {"access_token","expires_in","uid","refresh_token"} (the
//                        token lives 30 days); 400 {"error","error_code","error_description"}:
//                        40011 wrong key or secret, 40012 unknown or used code or another redirect_uri,
//                        40013 another grant_type
//   POST /microblog/oauth2/revoke       form access_token -> {"result": true}; the token is void
//   POST /microblog/statuses/update.json  form access_token, status -> {"id","text","created_at",
//                        "user":{"id"}}; else {"error","error_code","request":"/statuses/update.json"}:
//                        401 with 40101 (token unknown or expired), 400 with 40001 (no status),
//                        403 with 40301 (the post was refused)
//
// Every post with a status is recorded (GET /control/records?kind=microblog):
// {"status","uid","accepted","error_code"}. POST /control/share {"failNext":"microblog.post"} refuses
// the next post (40301); {"failNext":"microblog.token"} makes the next post find its token expired
// (40101), and the token is gone for good. Tokens and codes live in memory.

#include "RandomText.h"
#include "ServiceContext.h"
#include "ShareDesk.h"

#include <atomic>
#include <ctime>

namespace qlsvc {

namespace {

constexpr const char* kService = "microblog";
constexpr const char* kColour = "#e6162d";
constexpr const char* kUpdatePath = "/statuses/update.json";

std::optional<std::string> requestProblem(const ServiceContext& ctx, const httplib::Request& req) {
    if (req.get_param_value("client_id") != kMicroblogAppKey) return "应用不存在：client_id 无效。";
    if (req.get_param_value("redirect_uri") != ctx.baseUrl(HostKind::Main)) return "回调地址与应用登记的不一致：redirect_uri 无效。";
    if (req.get_param_value("response_type") != "code") return "不支持的 response_type。";
    return std::nullopt;
}

std::string refusalPage(const std::string& problem) {
    return sharePage("授权失败", "<div class=\"box\">" + htmlEscape(problem) + "</div>", kColour);
}

std::string logInPage(const httplib::Request& req) {
    std::map<std::string, std::string> fields;
    for (const char* key : {"client_id", "redirect_uri", "response_type"}) fields[key] = req.get_param_value(key);
    return sharePage("微博登录授权",
                     "<div class=\"box\"><b>青岚网校</b>（" + htmlEscape(fields["client_id"]) +
                         "）请求使用您的微博帐号：<ul><li>获得您的个人信息</li><li>以您的名义发布微博</li></ul></div>" +
                         decisionForms("/microblog/oauth2/authorize", fields, "授权") +
                         "<div class=\"box note\">授权后将返回：" + htmlEscape(fields["redirect_uri"]) + "</div>",
                     kColour);
}

nlohmann::json failure(const char* error, int code, const char* description) {
    return {{"error", error}, {"error_code", code}, {"error_description", description}};
}

// The token exchange: the answer and its status.
std::pair<nlohmann::json, int> exchangeCode(ServiceContext& ctx, const httplib::Request& req) {
    if (req.get_param_value("client_id") != kMicroblogAppKey || req.get_param_value("client_secret") != kMicroblogAppSecret)
        return {failure("invalid_client", 40011, "应用的 key 或 secret 不正确"), 400};
    if (req.get_param_value("grant_type") != "authorization_code")
        return {failure("unsupported_grant_type", 40013, "不支持的 grant_type"), 400};
    auto redirect = ctx.shares->takeCode(req.get_param_value("code"));
    if (!redirect || *redirect != req.get_param_value("redirect_uri"))
        return {failure("invalid_grant", 40012, "code 无效、已使用或与回调地址不符"), 400};
    std::string token = ctx.shares->issueToken(kService, kMicroblogDemoUid, kMicroblogTokenLifetime);
    return {{{"access_token", token},
             {"expires_in", kMicroblogTokenLifetime},
             {"uid", kMicroblogDemoUid},
             {"refresh_token", randomHex(16)}},
            200};
}

std::pair<nlohmann::json, int> post(ServiceContext& ctx, const httplib::Request& req) {
    static std::atomic<long long> nextId{4900000000000001};
    const std::string accessToken = req.get_param_value("access_token");
    const std::string status = req.get_param_value("status");
    auto refuse = [](const char* error, int code, int httpStatus) {
        return std::pair<nlohmann::json, int>{{{"error", error}, {"error_code", code}, {"request", kUpdatePath}}, httpStatus};
    };
    std::optional<ShareToken> token;
    if (ctx.shares->takeFailure(ShareFailure::MicroblogToken)) ctx.shares->revoke(kService, accessToken);
    else token = ctx.shares->token(kService, accessToken);

    std::pair<nlohmann::json, int> answer;
    if (!token) answer = refuse("expired_token", 40101, 401);
    else if (status.empty()) answer = refuse("status is empty", 40001, 400);
    else if (ctx.shares->takeFailure(ShareFailure::MicroblogPost)) answer = refuse("the post was refused", 40301, 403);
    else
        answer = {{{"id", nextId++}, {"text", status}, {"created_at", std::time(nullptr)}, {"user", {{"id", token->user}}}}, 200};
    if (!status.empty())
        ctx.record(kService, {{"status", status},
                              {"uid", token ? token->user : ""},
                              {"accepted", answer.second == 200},
                              {"error_code", answer.first.value("error_code", 0)}});
    return answer;
}

}  // namespace

void registerMicroblogRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx) {
    if (host != HostKind::Main) return;
    server.Get("/microblog/oauth2/authorize", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                   if (auto problem = requestProblem(ctx, req)) return sendSharePage(res, fault, refusalPage(*problem), 400);
                   sendSharePage(res, fault, logInPage(req));
               }));
    server.Post("/microblog/oauth2/authorize", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    if (auto problem = requestProblem(ctx, req)) return sendSharePage(res, fault, refusalPage(*problem), 400);
                    std::string target = req.get_param_value("redirect_uri");
                    if (req.get_param_value("decision") != "allow")
                        return res.set_redirect(target + "/?error=access_denied&error_code=40010", 302);
                    res.set_redirect(target + "/?code=" + ctx.shares->issueCode(target), 302);
                }));
    server.Post("/microblog/oauth2/access_token", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    auto [answer, status] = exchangeCode(ctx, req);
                    sendShareJson(res, fault, answer, status);
                }));
    server.Post("/microblog/oauth2/revoke", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    ctx.shares->revoke(kService, req.get_param_value("access_token"));
                    sendShareJson(res, fault, {{"result", true}});
                }));
    server.Post(std::string("/microblog") + kUpdatePath, withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    auto [answer, status] = post(ctx, req);
                    sendShareJson(res, fault, answer, status);
                }));
}

}  // namespace qlsvc
