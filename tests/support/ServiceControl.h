#pragma once
// Talks to the control API of a running qinglan-service (fault switches, announced version,
// recorded events) straight over HTTP, past the response cache.

#include "api/Endpoints.h"
#include "platform/HttpTransport.h"
#include "protocol/Envelope.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qltest {

inline ql::HttpResult controlPost(const std::string& mainHost, const std::string& path, const nlohmann::json& body) {
    ql::HttpRequestOptions options;
    options.url = "http://" + mainHost + path;
    options.method = "POST";
    options.body = body.dump();
    options.headers = {{"Content-Type", "application/json"}};
    options.useResponseCache = false;
    return ql::httpLoadSync(options);
}

inline nlohmann::json controlGet(const std::string& mainHost, const std::string& pathAndQuery) {
    ql::HttpRequestOptions options;
    options.url = "http://" + mainHost + pathAndQuery;
    options.useResponseCache = false;
    auto result = ql::httpLoadSync(options);
    return nlohmann::json::parse(result.response.body, nullptr, false);
}

// Answers that must never replace a stored copy, as fault switches (host, path and "once" to be
// added): a server error, and a PHP warning served as a page and as text.
struct FailedAnswer {
    const char* what;
    nlohmann::json fault;
};
inline std::vector<FailedAnswer> failedAnswers() {
    return {
        {"server error", {{"status500", true}}},
        {"a warning served as a page", {{"garbage", true}}},
        {"a warning served as text", {{"garbage", true}, {"garbageType", "text/plain; charset=utf-8"}}},
    };
}

// Asks for `url` straight, past the response cache, and returns once its whole answer is in. A
// marker: asked after an earlier request and held back as long by a fault switch, its answer
// comes after the earlier one has gone out.
inline ql::HttpResult askStraight(const std::string& url) {
    ql::HttpRequestOptions request;
    request.url = url;
    request.useResponseCache = false;
    return ql::httpLoadSync(request);
}

// Calls an endpoint of the main host straight, past the response cache, and opens its answer
// (null when it cannot be read).
inline nlohmann::json callEndpoint(const std::string& file, const std::string& params) {
    ql::HttpRequestOptions request;
    request.url = ql::Endpoints::apiUrl(ql::Host::Main, file, params);
    request.useResponseCache = false;
    return nlohmann::json::parse(ql::Envelope::open(ql::httpLoadSync(request).response.body).value_or(""), nullptr, false);
}

// The enciphered requests the service received since its last reset, in order, each as
// {"host", "file", "params"} with the parameters deciphered.
inline nlohmann::json apiRequests(const std::string& mainHost) {
    const nlohmann::json log = controlGet(mainHost, "/control/records?kind=api");
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : log["records"]) out.push_back(r["data"]);
    return out;
}

// The parameter strings sent to `file`, in order.
inline std::vector<std::string> paramsSentTo(const std::string& mainHost, const std::string& file) {
    std::vector<std::string> out;
    for (const auto& r : apiRequests(mainHost))
        if (r["file"] == file) out.push_back(r["params"]);
    return out;
}

}  // namespace qltest
