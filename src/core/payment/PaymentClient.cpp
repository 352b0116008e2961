/*
 * Posts a signed payment string to the payment client at the configured address and turns the
 * reply into a PaymentHandoff. pay() and paySync() share handoffRequest() and handoffFrom(); the
 * only difference is whether the HTTP call runs asynchronously on a queue or blocks. abandon()
 * sends a separate cancel request for a confirmation page's ticket.
 */
#include "payment/PaymentClient.h"

#include "payment/PaymentResult.h"
#include "payment/PaymentSignature.h"

#include <nlohmann/json.hpp>

namespace ql {

namespace {

HttpRequestOptions handoffRequest(const std::string& clientAddress, const std::string& signedString,
                               const std::string& appScheme) {
    HttpRequestOptions request;
    request.url = clientAddress + "/pay";
    request.method = "POST";
    // Five seconds bound the wait; a time-out is one of the errors handoffFrom reads as not
    // installed.
    request.timeout = std::chrono::milliseconds(5000);
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.body = nlohmann::json{{"dataString", signedString}, {"fromAppUrlScheme", appScheme}, {"requestType", "SafePay"}}
                    .dump();
    request.useResponseCache = false;
    return request;
}

PaymentHandoff handoffFrom(const HttpResult& result, const std::string& appScheme) {
    PaymentHandoff handoff;
    if (result.error) {
        switch (result.error->code) {
        case HttpError::Code::CannotConnectToHost:
        case HttpError::Code::HostNotFound:
        case HttpError::Code::TimedOut:
        case HttpError::Code::BadUrl:
            // These four errors leave kind at its default, NotInstalled; any other transport error
            // falls through to the network-failure result below.
            return handoff;  // nobody there: not installed
        default:
            break;
        }
    } else if (result.response.status == 404) {
        return handoff;
    } else {
        // Parsing without exceptions yields a discarded value for bad JSON, which fails is_object
        // and so reaches the fallback.
        auto answer = nlohmann::json::parse(result.response.body, nullptr, false);
        if (answer.is_object()) {
            // "page" wins over "resultUrl" when both are strings.
            if (auto page = answer.find("page"); page != answer.end() && page->is_string()) {
                handoff.kind = PaymentHandoff::Kind::ShowPage;
                handoff.pageUrl = page->get<std::string>();
                return handoff;
            }
            if (auto url = answer.find("resultUrl"); url != answer.end() && url->is_string()) {
                handoff.kind = PaymentHandoff::Kind::Returned;
                handoff.resultUrl = url->get<std::string>();
                return handoff;
            }
        }
    }
    // The payment client is there but the exchange broke: it comes back with a network failure.
    PaymentResult failed;
    // Builds a status 6002 result with its message and encodes it as a result URL, so the app
    // handles it like one from the client.
    failed.status = kStatusNetworkError;
    failed.memo = kNetworkErrorMessage;
    handoff.kind = PaymentHandoff::Kind::Returned;
    handoff.resultUrl = failed.toUrl(appScheme);
    return handoff;
}

}  // namespace

PaymentClient::PaymentClient(PaymentSettings settings) : settings_(std::move(settings)) {}

HttpCallPtr PaymentClient::pay(const std::string& signedString, const std::string& appScheme, Done done,
                               MainQueue& queue) const {
    // appScheme is captured by value because the callback runs after this call has returned.
    return httpLoad(
        handoffRequest(settings_.clientAddress, signedString, appScheme),
        [done = std::move(done), appScheme](HttpResult result) { done(handoffFrom(result, appScheme)); }, queue);
}

PaymentHandoff PaymentClient::paySync(const std::string& signedString, const std::string& appScheme) const {
    return handoffFrom(httpLoadSync(handoffRequest(settings_.clientAddress, signedString, appScheme)), appScheme);
}

void PaymentClient::abandon(const std::string& pageUrl) const {
    const size_t at = pageUrl.find("ticket=");
    if (at == std::string::npos) return;
    // Takes the text after "ticket=" up to the next '&': for "...?ticket=ab12&x=1" the ticket is
    // "ab12". With no '&', find gives npos, the length wraps to a huge value, and substr keeps the
    // rest.
    const std::string ticket = pageUrl.substr(at + 7, pageUrl.find('&', at) - at - 7);
    HttpRequestOptions request;
    request.url = settings_.clientAddress + "/cancel";
    request.method = "POST";
    request.timeout = std::chrono::milliseconds(5000);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = "ticket=" + percentEncodeAll(ticket);
    request.useResponseCache = false;
    // The result is ignored; nothing is retried or reported.
    httpLoad(std::move(request), [](HttpResult) {});
}

}  // namespace ql
