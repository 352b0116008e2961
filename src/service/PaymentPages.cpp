// The school's payment pages on the main host.
//
//   POST /API/qlmobile/AliSecurity/notify_url.php
//                             form fields notify_data=<the paid order's text, quoted fields ending
//                             in success="true">, sign=<Base64 signature by the payment service's
//                             key>, sign_type=RSA. The order is marked paid only when the signature
//                             verifies, the partner is ours, the order exists and total_fee is the
//                             order's own amount (the client signs the order string itself, so the
//                             amount in it proves nothing). Answers "success" or "fail"; every call
//                             is recorded (GET /control/records?kind=notify). A repeated notification
//                             for an order already paid answers "success" and pays nothing again
//                             (recorded with "repeated": true).
//   GET  /api/qlmobile/wappay2/alipayto.php?out_user=U&total_fee=A&out_trade_no=N&subject=N
//                             the WAP payment page: the order, its amount and the button 确认付款,
//                             a form posting the same fields back. An order that does not exist,
//                             belongs to another user or has another amount gets an error page (400).
//                             The form carries a single-use ticket that the page handed out.
//   POST /api/qlmobile/wappay2/alipayto.php   the same fields and the page's ticket: the order is
//                             paid, the page says so. Without a ticket of that page for that order,
//                             user and amount (or with one already used) nothing is paid (400).

#include "PaymentDesk.h"
#include "ServiceContext.h"
#include "payment/PaymentOrder.h"

namespace qlsvc {

namespace {

std::string wapPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" + htmlEscape(title) +
           "</title><style>body{font-family:sans-serif;padding:12px;color:#333}p{margin:8px 0}"
           ".fee{color:#f00;font-weight:bold}button{width:100%;padding:12px;font-size:16px;background:#f60;"
           "color:#fff;border:0;border-radius:4px}</style></head><body><h2>" + htmlEscape(title) + "</h2>" + body +
           "</body></html>";
}

struct OrderCheck {
    std::string error;      // empty: the order may be paid
    bool alreadyPaid = false;
};

// Whether the order named by the fields exists, belongs to `user` and costs `amount`.
OrderCheck checkOrder(ServiceContext& ctx, const std::string& number, const std::string& amount,
                      const std::optional<std::string>& user) {
    auto order = ctx.db.queryOne("SELECT account_id, money_total, paid FROM orders WHERE order_num = ?", {number});
    if (number.empty() || !order) return {"订单不存在"};
    if (user && (*order)["account_id"] != *user) return {"订单不属于该用户"};
    if (!ql::PaymentOrder::sameAmount(amount, (*order)["money_total"].get<std::string>())) return {"订单金额不符"};
    return {{}, (*order)["paid"] == "1"};
}

void notifyUrl(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault) {
    const PaymentKeys& keys = ctx.payments->keys();
    std::string data = req.get_param_value("notify_data");
    std::string reason;
    auto field = [&data](const char* name) { return ql::quotedField(data, name).value_or(""); };
    if (req.get_param_value("sign_type") != "RSA" || !keys.serviceCheck->verify(data, req.get_param_value("sign")))
        reason = "签名无效";
    else if (field("partner") != keys.partner || field("success") != "true")
        reason = "通知内容有误";
    OrderCheck check;
    if (reason.empty()) reason = (check = checkOrder(ctx, field("out_trade_no"), field("total_fee"), std::nullopt)).error;
    // The payment service repeats a notification until it hears "success": a repeat for an order
    // already paid is answered as such and pays nothing a second time.
    bool repeated = reason.empty() && check.alreadyPaid;
    bool accepted = reason.empty() && (repeated || markOrderPaid(ctx, field("out_trade_no")));
    ctx.record("notify", {{"orderNum", field("out_trade_no")}, {"totalFee", field("total_fee")}, {"accepted", accepted},
                          {"repeated", repeated}, {"reason", reason}});
    deliverBody(res, accepted ? "success" : "fail", "text/plain; charset=utf-8", fault);
}

void wapPayment(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault,
                bool submitted) {
    std::string user = req.get_param_value("out_user"), amount = req.get_param_value("total_fee");
    std::string number = req.get_param_value("out_trade_no");
    OrderCheck check = checkOrder(ctx, number, amount, user);
    std::string html;
    if (!check.error.empty()) {
        res.status = 400;
        html = wapPage("无法付款", "<p>" + htmlEscape(check.error) + "，请返回重试。</p>");
    } else if (check.alreadyPaid) {
        html = wapPage("订单已支付", "<p>订单号：" + htmlEscape(number) + "</p><p>该订单已支付，无需重复付款。</p>");
    } else if (submitted && !ctx.payments->takeWapTicket(req.get_param_value("ticket"), {number, user, amount})) {
        // Only the form of a page handed out for this very order pays it, and only once.
        res.status = 400;
        html = wapPage("无法付款", "<p>付款页面已失效，请返回重新发起付款。</p>");
    } else if (submitted) {
        markOrderPaid(ctx, number);
        html = wapPage("付款成功", "<p>订单号：" + htmlEscape(number) + "</p><p>已付款 <span class=\"fee\">￥" +
                                      htmlEscape(amount) + "</span>，课程已加入“我的课程”。</p>");
    } else {
        auto hidden = [&req](const char* name) {
            return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + htmlEscape(req.get_param_value(name)) + "\">";
        };
        html = wapPage("青岚网校 网页支付",
                       "<p>订单号：" + htmlEscape(number) + "</p><p>商品：" + htmlEscape(req.get_param_value("subject")) +
                           "</p><p>应付金额：<span class=\"fee\">￥" + htmlEscape(amount) + "</span></p>"
                           "<form method=\"post\" action=\"" + std::string(ql::kWapPaymentPath) + "\">" + hidden("out_user") +
                           hidden("total_fee") + hidden("out_trade_no") + hidden("subject") +
                           "<input type=\"hidden\" name=\"ticket\" value=\"" +
                           ctx.payments->openWapTicket({number, user, amount}) + "\">" +
                           "<button type=\"submit\">确认付款</button></form>");
    }
    deliverBody(res, html, "text/html; charset=utf-8", fault);
}

}  // namespace

void registerPaymentPageRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx) {
    if (host != HostKind::Main) return;
    server.Post(ql::kNotifyPath, withFaults(ctx, host, [&ctx](const auto& req, auto& res, const auto& fault) {
                    notifyUrl(ctx, req, res, fault);
                }));
    for (bool submitted : {false, true}) {
        auto handler = withFaults(ctx, host, [&ctx, submitted](const auto& req, auto& res, const auto& fault) {
            wapPayment(ctx, req, res, fault, submitted);
        });
        if (submitted)
            server.Post(ql::kWapPaymentPath, handler);
        else
            server.Get(ql::kWapPaymentPath, handler);
    }
}

}  // namespace qlsvc
