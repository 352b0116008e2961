// The payment client, as the app reaches it on a phone: it takes a signed payment order from the
// app, lets the user confirm or cancel it on a page, tells the school through the order's
// notify_url, and sends the user back to the app with a signed result. Main host only.
//
//   POST /payclient/pay       {"dataString": "<signed payment string>", "fromAppUrlScheme": "QLWXSchemes",
//                             "requestType": "SafePay"}
//                             -> {"page": "http://<main>/payclient/confirm?ticket=T"} for an order it
//                             takes; -> {"resultUrl": "<scheme>://safepay/?resultStatus=4000&memo=..."}
//                             for one it refuses (merchant signature wrong, another partner, a field
//                             missing, an amount that is not one, a notify_url not of this service;
//                             an order already paid: "订单已支付"; an order with a ticket still open:
//                             "该订单正在支付" — a ticket lapses after 15 minutes unfinished);
//                             -> 400 {"error": "..."} for a body it cannot read.
//   GET  /payclient/confirm?ticket=T   the confirmation page: order number, goods, amount, and the
//                             buttons 确认付款 and 取消 (forms posting the ticket to the two below)
//   POST /payclient/confirm   ticket=T: the payment service notifies the school (signed notify_url
//                             call) and the page sends the browser to the signed 9000 result URL
//   POST /payclient/cancel    ticket=T: the page sends the browser to the 6001 result URL
//                             (memo "用户中途取消"). A ticket is finished once: afterwards it always
//                             answers with its first result; an unknown or lapsed one is a 404 page.
//   GET  /payclient/install   the page that offers the payment client for installing
//
// The result URL layout is described in src/core/payment/PaymentResult.h.

#include "PaymentDesk.h"
#include "ServiceContext.h"
#include "payment/PaymentOrder.h"
#include "payment/PaymentResult.h"

#include <cctype>

namespace qlsvc {

namespace {

constexpr const char* kStyle =
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>"
    "body{font-family:sans-serif;margin:0;padding:16px;color:#333;background:#f4f4f4}"
    "h1{font-size:18px;color:#1678c2}.row{background:#fff;padding:10px;margin:8px 0;border-radius:4px}"
    ".fee{color:#f00;font-weight:bold;font-size:20px}button,a.button{display:block;width:100%;padding:12px;"
    "margin:10px 0;font-size:16px;border:0;border-radius:4px;text-align:center;text-decoration:none}"
    ".ok{background:#1678c2;color:#fff}.cancel{background:#ddd;color:#333}</style>";

std::string page(const std::string& title, const std::string& body, const std::string& head = {}) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">" + std::string(kStyle) + head +
           "<title>" + htmlEscape(title) + "</title></head><body><h1>" + htmlEscape(title) + "</h1>" + body +
           "</body></html>";
}

void sendPage(httplib::Response& res, const std::optional<Fault>& fault, const std::string& html, int status = 200) {
    res.status = status;
    deliverBody(res, html, "text/html; charset=utf-8", fault);
}

// The page that ends a payment: it sends the browser back to the app at once, and keeps a link
// for a browser that does not follow the refresh.
std::string returnPage(const std::string& resultUrl, bool paid) {
    std::string url = htmlEscape(resultUrl);
    return page(paid ? "付款成功" : "已取消付款",
                "<p class=\"row\">正在返回青岚网校…</p><a class=\"button ok\" id=\"back\" href=\"" + url + "\">返回商户</a>"
                "<script>window.location.replace(document.getElementById('back').href);</script>",
                "<meta http-equiv=\"refresh\" content=\"0;url=" + url + "\">");
}

std::string refused(const std::string& scheme, const char* memo) {
    ql::PaymentResult result;
    result.status = ql::kStatusRefused;
    result.memo = memo;
    return nlohmann::json{{"resultUrl", result.toUrl(scheme)}}.dump();
}

bool isScheme(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Takes the order of a hand-off, or says why not (the answer's body either way).
std::string takeOrder(ServiceContext& ctx, const nlohmann::json& body, int* status) {
    auto text = [&body](const char* key) {
        auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    std::string data = text("dataString"), scheme = text("fromAppUrlScheme");
    if (text("requestType") != "SafePay" || !isScheme(scheme) || data.empty()) {
        *status = 400;
        return nlohmann::json{{"error", "dataString, fromAppUrlScheme and requestType \"SafePay\" are required"}}.dump();
    }
    const PaymentKeys& keys = ctx.payments->keys();
    size_t signAt = data.rfind("&sign=\"");
    auto fields = ql::quotedFields(data);
    if (signAt == std::string::npos || !fields || fields->size() < 2 || (*fields)[fields->size() - 2].first != "sign" ||
        fields->back().first != "sign_type" || fields->back().second != "RSA")
        return refused(scheme, "订单信息未签名，无法付款");
    std::string orderText = data.substr(0, signAt);
    auto signature = ql::percentDecodeStrict((*fields)[fields->size() - 2].second);
    if (!signature || !keys.merchant->verify(orderText, *signature)) return refused(scheme, "商户签名错误，无法付款");

    auto field = [&orderText](const char* name) { return ql::quotedField(orderText, name).value_or(""); };
    std::string number = field("out_trade_no"), amount = field("total_fee");
    if (field("partner") != keys.partner || field("seller") != keys.partner || number.empty() ||
        !ql::PaymentOrder::sameAmount(amount, amount) || ql::PaymentOrder::sameAmount(amount, "0") ||
        field("notify_url") != ctx.baseUrl(HostKind::Main) + ql::kNotifyPath)
        return refused(scheme, "订单信息有误，无法付款");

    // An order is paid once: one that is paid, or whose payment is under way on another
    // ticket, is refused before the user sees a page to confirm.
    auto paid = ctx.db.queryOne("SELECT paid FROM orders WHERE order_num = ?", {number});
    if (paid && (*paid)["paid"] == "1") return refused(scheme, "订单已支付");
    auto ticket = ctx.payments->open({orderText, number, amount, scheme, {}});
    if (!ticket) return refused(scheme, "该订单正在支付");
    return nlohmann::json{{"page", ctx.baseUrl(HostKind::Main) + "/payclient/confirm?ticket=" + *ticket}}.dump();
}

// The payment service tells the school, as the order asked, and signs what it tells.
bool notifySchool(ServiceContext& ctx, const std::string& resultText, const std::string& signature) {
    httplib::Client client(ctx.baseUrl(HostKind::Main));
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    std::string form = "notify_data=" + ql::percentEncodeAll(resultText) + "&sign=" + ql::percentEncodeAll(signature) +
                       "&sign_type=RSA";
    auto answer = client.Post(ql::kNotifyPath, form, "application/x-www-form-urlencoded");
    return answer && answer->status == 200 && answer->body == "success";
}

std::string confirm(ServiceContext& ctx, const PendingPayment& payment) {
    ql::PaymentResult result;
    result.status = ql::kStatusPaid;
    result.memo = ql::kPaidMessage;
    result.resultText = payment.orderText + "&success=\"true\"";
    result.signature = ctx.payments->keys().service->sign(result.resultText).value_or("");
    bool accepted = !result.signature.empty() && notifySchool(ctx, result.resultText, result.signature);
    // The money has gone whatever the school answered; what it did with the notification is in
    // its own records ("notify").
    ctx.record("payclient", {{"orderNum", payment.orderNumber}, {"amount", payment.amount}, {"notified", accepted}});
    return result.toUrl(payment.appScheme);
}

std::string cancel(const PendingPayment& payment) {
    ql::PaymentResult result;
    result.status = ql::kStatusCancelled;
    result.memo = ql::kCancelledMessage;
    return result.toUrl(payment.appScheme);
}

const std::string kUnknownTicket = page("付款不存在", "<p class=\"row\">该笔付款不存在或已失效，请返回商户重新发起。</p>");

}  // namespace

void registerPaymentClientRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx) {
    if (host != HostKind::Main) return;
    server.Post("/payclient/pay", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    auto body = nlohmann::json::parse(req.body, nullptr, false);
                    int status = 200;
                    std::string answer = body.is_object() ? takeOrder(ctx, body, &status)
                                                          : (status = 400, nlohmann::json{{"error", "the body must be a JSON object"}}.dump());
                    res.status = status;
                    deliverBody(res, answer, "application/json; charset=utf-8", fault);
                }));
    server.Get("/payclient/confirm", withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                   auto payment = ctx.payments->find(req.get_param_value("ticket"));
                   if (!payment) return sendPage(res, fault, kUnknownTicket, 404);
                   if (!payment->resultUrl.empty())
                       return sendPage(res, fault, returnPage(payment->resultUrl, ql::PaymentResult::fromUrl(payment->resultUrl)->status == ql::kStatusPaid));
                   std::string ticket = htmlEscape(req.get_param_value("ticket"));
                   sendPage(res, fault,
                            page("确认付款",
                                 "<div class=\"row\">商户：青岚网校</div><div class=\"row\">订单号：" + htmlEscape(payment->orderNumber) +
                                     "</div><div class=\"row\">商品：" + htmlEscape(ql::quotedField(payment->orderText, "body").value_or("")) +
                                     "</div><div class=\"row\">金额：<span class=\"fee\">￥" + htmlEscape(payment->amount) +
                                     "</span></div><form method=\"post\" action=\"/payclient/confirm\"><input type=\"hidden\" name=\"ticket\" value=\"" +
                                     ticket + "\"><button class=\"ok\" type=\"submit\">确认付款</button></form>"
                                     "<form method=\"post\" action=\"/payclient/cancel\"><input type=\"hidden\" name=\"ticket\" value=\"" +
                                     ticket + "\"><button class=\"cancel\" type=\"submit\">取消</button></form>"));
               }));
    for (bool paying : {true, false}) {
        server.Post(paying ? "/payclient/confirm" : "/payclient/cancel",
                    withFaults(ctx, host, [&ctx, paying](const auto& req, auto& res, const auto& fault) {
                        auto url = ctx.payments->finish(req.get_param_value("ticket"), [&ctx, paying](const PendingPayment& p) {
                            return paying ? confirm(ctx, p) : cancel(p);
                        });
                        if (!url) return sendPage(res, fault, kUnknownTicket, 404);
                        sendPage(res, fault, returnPage(*url, ql::PaymentResult::fromUrl(*url)->status == ql::kStatusPaid));
                    }));
    }
    server.Get("/payclient/install", withFaults(ctx, host, [](const auto&, auto& res, const auto& fault) {
                   sendPage(res, fault,
                            page("安装支付客户端", "<p class=\"row\">本机的支付客户端由青岚网校的本地服务提供：启动 qinglan-service "
                                                  "后即可在应用中直接付款，无需另行安装。</p>"));
               }));
}

}  // namespace qlsvc
