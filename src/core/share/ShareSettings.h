#pragma once
// The identifiers and addresses of the QQ and microblog services, under the keys "qq" and
// "microblog" of the client configuration (kept in AppConfig::extra):
//
//   "qq":        { "appId": "<the 9-digit application id>",
//                  "redirectAddress": "<the address registered with it, where authorisation ends>",
//                  "serviceAddress": "<http address of the QQ service, e.g. http://127.0.0.1:8701/qq>" }
//   "microblog": { "appKey": "<the 10-digit application key>",
//                  "appSecret": "<32 lower-case hex digits>",
//                  "redirectAddress": "<the main host's root address, scheme included, no trailing slash>",
//                  "serviceAddress": "<http address of the microblog service, e.g. http://127.0.0.1:8701/microblog>" }
//
// `qinglan-service --write-config` writes both for its stand-ins. A missing value takes the one the
// local service registers, on the configured main host.

#include <nlohmann/json.hpp>

#include <string>

namespace ql {

struct QqSettings {
    std::string appId;
    std::string redirectAddress;
    std::string serviceAddress;   // without a trailing slash
};

struct MicroblogSettings {
    std::string appKey;
    std::string appSecret;
    std::string redirectAddress;
    std::string serviceAddress;   // without a trailing slash
};

struct ShareSettings {
    QqSettings qq;
    MicroblogSettings microblog;

    // From a configuration's "qq" and "microblog" objects, defaults filled in for `mainHost`.
    static ShareSettings fromConfig(const nlohmann::json& extra, const std::string& mainHost);
    // From AppConfig::current().
    static ShareSettings current();
};

}  // namespace ql
