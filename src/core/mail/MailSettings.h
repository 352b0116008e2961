#pragma once
// The feedback mail values of the client configuration, under the key "mail" of the configuration
// file (kept in AppConfig::extra):
//
//   "mail": {
//     "relay":     "<host:port of the SMTP relay; the connection is upgraded with STARTTLS>",
//     "mailbox":   "<the feedback mailbox: the sender address, and the login at the relay>",
//     "password":  "<the mailbox's password>",
//     "recipient": "<where feedback goes; also its blind copy>",
//     "caCert":    "<PEM text of the certificate(s) to trust for the relay; empty or missing: the
//                   system's trusted certificates>",
//     "connectTimeoutMs": <optional, default 10000>, "timeoutMs": <optional, default 60000>
//   }
//
// Every key is optional: a missing one keeps its built-in default (the relay on the local
// service's default port, the feedback addresses, the mailbox password). `qinglan-service
// --write-config` writes them all for its own relay, with its demo certificate authority as caCert.

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace ql {

struct MailSettings {
    std::string relay = "127.0.0.1:8706";
    std::string mailbox = "feedback@qinglan.example";
    std::string password = "m4kz8q2w";
    std::string recipient = "kefu@qinglan.example";
    std::string caCert;                             // PEM; empty: the system's store
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds timeout{60000};       // the whole delivery

    // From a configuration's "extra" object (its "mail" member).
    static MailSettings fromConfig(const nlohmann::json& extra);
    // From AppConfig::current().
    static MailSettings current();
};

}  // namespace ql
