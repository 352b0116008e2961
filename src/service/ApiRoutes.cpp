// Dispatch of the enciphered endpoints (GET /API/qlmobile/<file>?p=<hex>) and of the one plain
// endpoint beside them, the order discount.

#include "ServiceContext.h"

#include <map>

namespace qlsvc {

namespace {

// Built once on first use from the four endpoint groups, keyed by the file name the request path
// carries. emplace keeps the first entry it sees, so if two groups name the same file, the later
// one is ignored.
const std::map<std::string, ApiEndpoint>& endpointTable() {
    static const std::map<std::string, ApiEndpoint> table = [] {
        std::map<std::string, ApiEndpoint> t;
        for (auto group : {newsEndpoints(), courseEndpoints(), accountEndpoints(), orderEndpoints()})
            for (auto& e : group) t.emplace(e.file, e);
        return t;
    }();
    return table;
}

}  // namespace

void registerApiRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx) {
    // Discount.php also matches the general pattern below. It is registered first, so it is
    // answered here in plain JSON and never reaches the enciphered dispatcher.
    server.Get(R"(/API/qlmobile/Discount\.php)",
               withFaults(ctx, host, [&ctx](const httplib::Request&, httplib::Response& res, const auto& fault) {
                   nlohmann::json answer = {{"VerResponse", {{"Results", nlohmann::json::array({ctx.discountResult()})}}}};
                   deliverBody(res, answer.dump(), "application/json; charset=utf-8", fault);
               }));
    server.Get(R"(/API/qlmobile/([A-Za-z0-9_]+\.php))",
               withFaults(ctx, host, [&ctx, host](const httplib::Request& req, httplib::Response& res, const auto& fault) {
                   const auto& table = endpointTable();
                   auto it = table.find(req.matches[1].str());
                   // An unknown file gets a bare 404 page. Neither sealAnswer nor deliverBody is
                   // involved, so no byte shaping applies to it.
                   if (it == table.end()) {
                       res.status = 404;
                       res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
                       return;
                   }
                   nlohmann::json answer;
                   // When p is missing or cannot be deciphered, the handler is skipped. The -100
                   // answer is still sealed and delivered like any other.
                   auto text = openParameterText(req.get_param_value("p"));
                   if (!text) {
                       answer = {{"returncode", -100}, {"msg", "参数无法解密"}};
                   } else {
                       // The flag that picks the logged form also tells Params::parse whether to
                       // percent-decode. The log and the handler therefore see the same values.
                       ctx.logApiRequest(host, it->first, it->second.rawParams ? *text : percentDecode(*text));
                       Params params = Params::parse(*text, !it->second.rawParams);
                       try {
                           answer = it->second.handler(params, ctx);
                       } catch (const std::exception& e) {
                           answer = {{"returncode", -99}, {"msg", "服务器内部错误"}};
                       }
                   }
                   deliverBody(res, sealAnswer(answer), "text/html; charset=utf-8", fault);
               }));
}

}  // namespace qlsvc
