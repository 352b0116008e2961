#include "share/ShareSettings.h"

#include "platform/AppConfig.h"

namespace ql {

namespace {

// The value of `key` in `extra[group]`, or `fallback` when it is missing or not a text.
std::string valueOr(const nlohmann::json& extra, const char* group, const char* key, std::string fallback) {
    // A non-object extra, or a missing or non-object group, gives the fallback.
    if (!extra.is_object()) return fallback;
    auto object = extra.find(group);
    if (object == extra.end() || !object->is_object()) return fallback;
    auto value = object->find(key);
    return value != object->end() && value->is_string() ? value->get<std::string>() : fallback;
}

std::string withoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

}  // namespace

ShareSettings ShareSettings::fromConfig(const nlohmann::json& extra, const std::string& mainHost) {
    const std::string main = "http://" + mainHost;
    ShareSettings s;
    s.qq.appId = valueOr(extra, "qq", "appId", "101826543");
    s.qq.redirectAddress = valueOr(extra, "qq", "redirectAddress", main + "/qq/redirect");
    s.qq.serviceAddress = withoutTrailingSlash(valueOr(extra, "qq", "serviceAddress", main + "/qq"));
    s.microblog.appKey = valueOr(extra, "microblog", "appKey", "3852017460");
    s.microblog.appSecret = valueOr(extra, "microblog", "appSecret", "c1e0be8603a337f6949aa49660e923b4");
    s.microblog.redirectAddress = valueOr(extra, "microblog", "redirectAddress", main);
    s.microblog.serviceAddress = withoutTrailingSlash(valueOr(extra, "microblog", "serviceAddress", main + "/microblog"));
    return s;
}

ShareSettings ShareSettings::current() {
    const AppConfig& config = AppConfig::current();
    return fromConfig(config.extra, config.hosts.main);
}

}  // namespace ql
