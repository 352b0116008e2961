#pragma once
// The payment client port: hands a signed payment string to the payment client (reached over HTTP
// at the configured client address) the way the payment SDK's pay does.
//
//   POST <clientAddress>/pay  {"dataString": <signed string>, "fromAppUrlScheme": "QLWXSchemes",
//                              "requestType": "SafePay"}
//
// The hand-off never blocks the caller: pay() returns at once and `done` runs once, later, on the
// given main queue (unless the returned call is cancelled first; cancel on that queue's thread).
// The outcome is one of:
//  - NotInstalled: no payment client answers at the address (connection refused, no such host,
//    time-out, not found). The app shows kNotInstalledTitle / kNotInstalledMessage with the
//    buttons "算了" and "现在安装"; the latter opens settings.installAddress.
//  - ShowPage: the payment client took the order; the app shows `pageUrl` in its web view. The
//    page lets the user confirm (确认付款) or cancel (取消) and ends by sending the browser to a
//    "QLWXSchemes://safepay/?..." result URL, which the web view must hand to handleOpenURL
//    instead of loading it.
//  - Returned: the payment client answered at once with a result (it refused the order, e.g. a bad
//    signature, or its answer was unreadable): hand `resultUrl` to handleOpenURL like any other.
//
// Usage:
//   ql::PaymentClient client(settings);
//   call_ = client.pay(*signedText, ql::kAppUrlScheme, [this](ql::PaymentHandoff h) {
//       switch (h.kind) {
//       case ql::PaymentHandoff::Kind::NotInstalled: showNotInstalledAlert(); break;
//       case ql::PaymentHandoff::Kind::ShowPage: webView->load(h.pageUrl); break;
//       case ql::PaymentHandoff::Kind::Returned: app->handleOpenURL(h.resultUrl); break;
//       }
//   });

#include "payment/PaymentSettings.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"

#include <functional>
#include <string>

namespace ql {

inline constexpr const char* kAppUrlScheme = "QLWXSchemes";
inline constexpr const char* kNotInstalledTitle = "订单支付仅支持支付宝快捷支付";
inline constexpr const char* kNotInstalledMessage = "您还没有安装支付宝快捷支付客户端，要完成支付，请先安装。";

struct PaymentHandoff {
    enum class Kind { NotInstalled, ShowPage, Returned };
    Kind kind = Kind::NotInstalled;
    std::string pageUrl;     // ShowPage: the confirmation page
    std::string resultUrl;   // Returned: a result URL for handleOpenURL

    // The SDK's result code: 1 when the payment client is not installed, else 0.
    int code() const { return kind == Kind::NotInstalled ? 1 : 0; }
};

class PaymentClient {
public:
    explicit PaymentClient(PaymentSettings settings);

    using Done = std::function<void(PaymentHandoff)>;
    HttpCallPtr pay(const std::string& signedString, const std::string& appScheme, Done done,
                    MainQueue& queue = MainQueue::main()) const;
    // Blocking form for the tool, scripts and tests; never call it on the GUI thread.
    PaymentHandoff paySync(const std::string& signedString, const std::string& appScheme) const;
    // Tells the payment client that the user left its page `pageUrl` without confirming or
    // cancelling, as its 取消 would (POST <clientAddress>/cancel with the page's ticket), so that the
    // order is not held as being paid. Fire and forget.
    void abandon(const std::string& pageUrl) const;

private:
    PaymentSettings settings_;
};

}  // namespace ql
