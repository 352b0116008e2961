#include "api/Records.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"

namespace ql {

std::string textOf(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    // An unsigned number is an integer too: asked for first, so that it never reads as negative.
    if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_float()) return v.dump();
    return {};
}

std::string textOf(const Text& field) { return field ? textOf(*field) : std::string(); }

long long integerOf(const Text& field) { return field ? integerOf(*field) : 0; }

std::string NewsItem::timestamp() const { return timestampAt(Clock::now()); }

std::string NewsItem::timestampAt(long long now) const {
    long long pub = integerOf(classTimeLength);
    long long a = now - pub;
    if (a < 0) a = 0;
    if (a < 60) return "刚刚";
    if (a < 3600) return std::to_string(a / 60) + "分钟前";
    if (a <= 86399) return std::to_string(a / 3600) + "小时前";
    if (a <= 604799) return std::to_string(a / 86400) + "天前";
    if (a <= 2419199) return std::to_string(a / 604800) + "周前";
    // The date alone: the time of day would not fit the row's time field.
    return DateFormat::shortDate(pub);
}

std::string NewsItem::absoluteTime() const {
    return DateFormat::mediumDateShortTime(integerOf(classTimeLength));
}

}  // namespace ql
