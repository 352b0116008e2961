/*
 * Reads the mail settings from the configuration's "mail" object, key by key, on top of the
 * built-in defaults of MailSettings.
 */
#include "mail/MailSettings.h"

#include "platform/AppConfig.h"

namespace ql {

namespace {

// Overwrites `out` only for a member that is present and a string; any other type leaves the
// default.
void readText(const nlohmann::json& object, const char* key, std::string& out) {
    if (auto it = object.find(key); it != object.end() && it->is_string()) out = it->get<std::string>();
}

// Only a positive integer counts: "timeoutMs": 0, -5 or "5000" all keep the default.
void readMilliseconds(const nlohmann::json& object, const char* key, std::chrono::milliseconds& out) {
    if (auto it = object.find(key); it != object.end() && it->is_number_integer() && it->get<long long>() > 0)
        out = std::chrono::milliseconds(it->get<long long>());
}

}  // namespace

MailSettings MailSettings::fromConfig(const nlohmann::json& extra) {
    MailSettings s;
    // A missing or non-object "mail" member yields the defaults unchanged.
    if (!extra.is_object()) return s;
    auto mail = extra.find("mail");
    if (mail == extra.end() || !mail->is_object()) return s;
    readText(*mail, "relay", s.relay);
    readText(*mail, "mailbox", s.mailbox);
    readText(*mail, "password", s.password);
    readText(*mail, "recipient", s.recipient);
    readText(*mail, "caCert", s.caCert);
    readMilliseconds(*mail, "connectTimeoutMs", s.connectTimeout);
    readMilliseconds(*mail, "timeoutMs", s.timeout);
    return s;
}

MailSettings MailSettings::current() { return fromConfig(AppConfig::current().extra); }

}  // namespace ql
