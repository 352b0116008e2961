// The QQ service, as the app's QQ SDK port reaches it: an authorisation page shown in the app,
// the open-id lookup of a token, and sharing. Main host only, every path under /qq. The app is
// registered with the id kQqAppId and the redirect address http://<main>/qq/redirect; one demo user
// (open id kQqDemoOpenId) signs in.
//
//   GET  /qq/authorize?client_id=ID&redirect_uri=URI&scope=a,b,c&response_type=token
//                        the authorisation page: the app's name and id, where it returns to, the
//                        permissions asked for, and the buttons 授权并登录 and 取消 (forms posting the
//                        same fields with decision=allow|cancel to the address below). An unknown
//                        id, a redirect_uri other than the registered one, another response_type or
//                        no scope: a 400 page saying which.
//   POST /qq/authorize   decision=allow: 302 to URI#access_token=T&expires_in=7776000&openid=O&refresh_token=R
//                        (T lives 90 days, for the permissions of the scope); decision=cancel: 302 to
//                        URI#error=access_denied
//   GET  /qq/redirect    the registered redirect address: a page saying that the authorisation is over
//                        (the app stops at this address and never loads it)
//   GET  /qq/me?access_token=T           {"client_id": ID, "openid": O} while T is valid, else
//                                        {"error": 1001, "error_description": "..."}
//   POST /qq/add_share   form access_token, oauth_consumer_key (the app id), openid, title, url,
//                        comment, summary, images, source -> {"ret": 0, "msg": "ok", "share_id": S}, or
//                        {"ret": N, "msg": "..."} with N: 1001 the token is unknown or expired, 1002
//                        the open id is not the token's, 1003 add_share was not granted, 1004 another
//                        app id, 1005 no title or no url, 1006 the share was refused.
//
// Every add_share that names this app is recorded (GET /control/records?kind=qq):
// {"title","url","comment","summary","images","source","openid","accepted","ret"}.
// POST /control/share {"failNext":"qq.share"} refuses the next share (1006); {"failNext":"qq.token"}
// makes the next call carrying a token find it expired (1001), and the token is gone for good.
// Tokens live in memory: a restarted service knows none.

#include "RandomText.h"
#include "ServiceContext.h"
#include "ShareDesk.h"

#include <sstream>

namespace qlsvc {

namespace {

constexpr const char* kService = "qq";
constexpr const char* kColour = "#12b7f5";

// What each permission lets the app do, as the page explains it.
const std::map<std::string, std::string>& permissionTexts() {
    static const std::map<std::string, std::string> texts = {
        {"get_user_info", "获得您的昵称、头像、性别"},
        {"add_share", "分享内容到您的QQ空间"},
        {"add_topic", "在您的QQ空间发表说说"},
        {"add_one_blog", "在您的QQ空间发表日志"},
        {"list_album", "获取您的相册列表"},
        {"upload_pic", "上传照片到您的相册"},
        {"list_photo", "获取您相册中的照片列表"},
        {"add_album", "在您的QQ空间创建相册"},
        {"check_page_fans", "验证您是否为认证空间的粉丝"},
    };
    return texts;
}

std::string redirectAddress(const ServiceContext& ctx) { return ctx.baseUrl(HostKind::Main) + "/qq/redirect"; }

std::vector<std::string> splitScope(const std::string& scope) {
    std::vector<std::string> out;
    std::stringstream in(scope);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Why an authorisation request cannot be served, or nothing when it can.
std::optional<std::string> requestProblem(const ServiceContext& ctx, const httplib::Request& req) {
    if (req.get_param_value("client_id") != kQqAppId) return "应用不存在：client_id 无效。";
    if (req.get_param_value("redirect_uri") != redirectAddress(ctx)) return "回调地址与应用登记的不一致：redirect_uri 无效。";
    if (req.get_param_value("response_type") != "token") return "不支持的 response_type。";
    if (splitScope(req.get_param_value("scope")).empty()) return "未申请任何权限：scope 为空。";
    return std::nullopt;
}

std::string refusalPage(const std::string& problem) {
    return sharePage("授权失败", "<div class=\"box\">" + htmlEscape(problem) + "</div>", kColour);
}

std::string authorisationPage(const httplib::Request& req) {
    std::string permissions;
    for (const auto& name : splitScope(req.get_param_value("scope"))) {
        auto text = permissionTexts().find(name);
        permissions += "<li>" + htmlEscape(text != permissionTexts().end() ? text->second : name) +
                       " <span class=\"note\">(" + htmlEscape(name) + ")</span></li>";
    }
    std::map<std::string, std::string> fields;
    for (const char* key : {"client_id", "redirect_uri", "scope", "response_type"}) fields[key] = req.get_param_value(key);
    return sharePage("QQ登录授权",
                     "<div class=\"box\">应用 <b>青岚网校</b>（" + htmlEscape(fields["client_id"]) +
                         "）将获得以下权限：<ul>" + permissions + "</ul></div>" +
                         decisionForms("/qq/authorize", fields, "授权并登录") +
                         "<div class=\"box note\">授权后将返回：" + htmlEscape(fields["redirect_uri"]) + "</div>",
                     kColour);
}

// The token of a call, or why it is refused (the QQ token switch takes the token away first).
std::optional<ShareToken> liveToken(ServiceContext& ctx, const std::string& accessToken) {
    if (ctx.shares->takeFailure(ShareFailure::QqToken)) {
        ctx.shares->revoke(kService, accessToken);
        return std::nullopt;
    }
    return ctx.shares->token(kService, accessToken);
}

nlohmann::json addShare(ServiceContext& ctx, const httplib::Request& req) {
    auto refuse = [](int ret, const char* msg) { return nlohmann::json{{"ret", ret}, {"msg", msg}}; };
    if (req.get_param_value("oauth_consumer_key") != kQqAppId) return refuse(1004, "应用不存在");
    nlohmann::json answer;
    auto token = liveToken(ctx, req.get_param_value("access_token"));
    if (!token) answer = refuse(1001, "access token 无效或已过期");
    else if (req.get_param_value("openid") != token->user) answer = refuse(1002, "openid 与 access token 不符");
    else if (!token->scope.contains("add_share")) answer = refuse(1003, "没有分享的权限");
    else if (req.get_param_value("title").empty() || req.get_param_value("url").empty()) answer = refuse(1005, "缺少标题或链接");
    else if (ctx.shares->takeFailure(ShareFailure::QqShare)) answer = refuse(1006, "分享被拒绝");
    else answer = {{"ret", 0}, {"msg", "ok"}, {"share_id", randomHex(8)}};

    nlohmann::json received;
    for (const char* key : {"title", "url", "comment", "summary", "images", "source", "openid"})
        received[key] = req.get_param_value(key);
    received["accepted"] = answer["ret"] == 0;
    received["ret"] = answer["ret"];
    ctx.record("qq", std::move(received));
    return answer;
}

}  // namespace

void registerQqRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx) {
    if (host != HostKind::Main) return;
    server.Get("/qq/authorize", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                   if (auto problem = requestProblem(ctx, req))
                       return sendSharePage(res, fault, refusalPage(*problem), 400);
                   sendSharePage(res, fault, authorisationPage(req));
               }));
    server.Post("/qq/authorize", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    if (auto problem = requestProblem(ctx, req))
                        return sendSharePage(res, fault, refusalPage(*problem), 400);
                    std::string target = req.get_param_value("redirect_uri");
                    if (req.get_param_value("decision") != "allow") {
                        res.set_redirect(target + "#error=access_denied", 302);
                        return;
                    }
                    auto scope = splitScope(req.get_param_value("scope"));
                    std::string token = ctx.shares->issueToken(kService, kQqDemoOpenId, kQqTokenLifetime, {scope.begin(), scope.end()});
                    res.set_redirect(target + "#access_token=" + token + "&expires_in=" + std::to_string(kQqTokenLifetime) +
                                         "&openid=" + kQqDemoOpenId + "&refresh_token=" + randomHex(16),
                                     302);
                }));
    server.Get("/qq/redirect", withFaults(ctx, host, [](const auto&, auto& res, const auto& fault) {
                   sendSharePage(res, fault, sharePage("授权完成", "<div class=\"box\">请返回应用继续操作。</div>", kColour));
               }));
    server.Get("/qq/me", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                   auto token = liveToken(ctx, req.get_param_value("access_token"));
                   if (!token) return sendShareJson(res, fault, {{"error", 1001}, {"error_description", "access token 无效或已过期"}});
                   sendShareJson(res, fault, {{"client_id", kQqAppId}, {"openid", token->user}});
               }));
    server.Post("/qq/add_share", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    sendShareJson(res, fault, addShare(ctx, req));
                }));
}

}  // namespace qlsvc
