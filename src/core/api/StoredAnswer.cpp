/*
 * Reads cached answers for the news screens. open and newest fetch entries through
 * ResponseCache::entryForRequest, so a file that belongs to another URL reads as no entry, and
 * both accept a body only once openBody has turned it into a JSON object. newsRecords builds
 * records from such an object with the decoder's own builders, and markerText words the stored
 * time.
 */
#include "api/StoredAnswer.h"

#include "api/ResponseCache.h"
#include "api/ResponseDecoder.h"
#include "protocol/Envelope.h"

#include <cstdio>
#include <cstring>

namespace ql::StoredAnswer {

std::optional<nlohmann::json> open(const std::string& url) {
    auto entry = ResponseCache::entryForRequest(url);
    if (!entry) return std::nullopt;
    return openBody(entry->response.body);
}

std::optional<Kept> newest(const std::vector<std::string>& urls) {
    std::optional<Kept> best;
    for (const auto& url : urls) {
        auto entry = ResponseCache::entryForRequest(url);
        // The date is compared before the body is opened, so older entries are never parsed. On
        // equal times the earlier URL in `urls` wins. An empty list gives nothing.
        if (!entry || (best && entry->storedAt <= best->storedAt) || !openBody(entry->response.body)) continue;
        best = Kept{std::move(entry->response.body), entry->storedAt};
    }
    return best;
}

std::string markerText(std::time_t storedAt, std::time_t now) {
    std::tm at{}, today{};
    localtime_r(&storedAt, &at);
    localtime_r(&now, &today);
    std::tm yesterday = today;
    // mktime normalises day 0, so on 1 March the day becomes the last day of February. localtime_r
    // then reloads the corrected fields.
    yesterday.tm_mday -= 1;
    const std::time_t dayBefore = std::mktime(&yesterday);
    localtime_r(&dayBefore, &yesterday);
    auto sameDay = [&](const std::tm& day) {
        return at.tm_year == day.tm_year && at.tm_mon == day.tm_mon && at.tm_mday == day.tm_mday;
    };
    char when[64];
    // Yesterday is tested before the year, so an answer stored on 31 December and seen on 1
    // January reads "昨天 HH:MM", not the full date.
    if (sameDay(today))
        std::snprintf(when, sizeof when, "今天 %02d:%02d", at.tm_hour, at.tm_min);
    else if (sameDay(yesterday))
        std::snprintf(when, sizeof when, "昨天 %02d:%02d", at.tm_hour, at.tm_min);
    else if (at.tm_year == today.tm_year)
        std::snprintf(when, sizeof when, "%d月%d日 %02d:%02d", at.tm_mon + 1, at.tm_mday, at.tm_hour, at.tm_min);
    else
        std::snprintf(when, sizeof when, "%d年%d月%d日", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday);
    return std::string("离线内容 · 更新于 ") + when;
}

std::optional<nlohmann::json> openBody(std::string_view body) {
    auto text = Envelope::open(body);
    if (!text) return std::nullopt;
    auto answer = nlohmann::json::parse(*text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
    return answer;
}

RecordList newsRecords(const nlohmann::json& answer, const char* key, std::size_t limit) {
    RecordList out;
    auto it = answer.find(key);
    if (it == answer.end() || !it->is_array()) return out;
    // Any key other than the two named ones is built as a list row.
    NewsItem (*build)(const nlohmann::json&) = std::strcmp(key, "headline_arr") == 0      ? ResponseDecoder::headline
                                                  : std::strcmp(key, "consult_article") == 0 ? ResponseDecoder::article
                                                                                             : ResponseDecoder::newsItem;
    for (const auto& entry : *it) {
        // Unlike the decoder's limit, this one counts built records, so non-object entries do not
        // use up the limit. A limit of 0 gives an empty list.
        if (out.size() == limit) break;
        if (entry.is_object()) out.emplace_back(build(entry));
    }
    return out;
}

}  // namespace ql::StoredAnswer
