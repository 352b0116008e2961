#include "api/StoredAnswer.h"

#include "api/ResponseCache.h"
#include "api/ResponseDecoder.h"
#include "protocol/Envelope.h"

#include <cstring>

namespace ql::StoredAnswer {

std::optional<nlohmann::json> open(const std::string& url) {
    auto entry = ResponseCache::entryForRequest(url);
    if (!entry) return std::nullopt;
    return openBody(entry->response.body);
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
    NewsItem (*build)(const nlohmann::json&) = std::strcmp(key, "headline_arr") == 0      ? ResponseDecoder::headline
                                                  : std::strcmp(key, "consult_article") == 0 ? ResponseDecoder::article
                                                                                             : ResponseDecoder::newsItem;
    for (const auto& entry : *it) {
        if (out.size() == limit) break;
        if (entry.is_object()) out.emplace_back(build(entry));
    }
    return out;
}

}  // namespace ql::StoredAnswer
