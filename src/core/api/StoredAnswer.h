#pragma once
// The cached-first loads of the news screens: a screen looks up the answer the response cache
// holds for exactly its URL, opens it like a network answer and shows it before (or instead of)
// asking the network.

#include "api/Records.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::StoredAnswer {

// The stored answer of exactly `url`, opened and parsed; nothing when no intact entry is stored,
// or its body does not open to a JSON object.
std::optional<nlohmann::json> open(const std::string& url);

// A stored answer body that opens to an answer object, and when it came.
struct Kept {
    std::string body;
    std::time_t storedAt = 0;
};
// The newest of the stored answers of `urls` that open to an answer object.
std::optional<Kept> newest(const std::vector<std::string>& urls);

// What marks a screen that shows a stored answer: "离线内容 · 更新于 <when>", <when> being
// "今天 HH:MM", "昨天 HH:MM", "M月D日 HH:MM" or, in another year, "YYYY年M月D日", as seen at `now`.
std::string markerText(std::time_t storedAt, std::time_t now);

// An answer body opened and parsed; nothing when it does not open to a JSON object (an error
// page, a cut answer, garbage).
std::optional<nlohmann::json> openBody(std::string_view body);

// The news records of the array under `key` ("consult_list_arr", "headline_arr" or
// "consult_article"), built as the decoder builds them, at most `limit` entries; empty when the
// key holds no array (the service's "null").
RecordList newsRecords(const nlohmann::json& answer, const char* key, std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace ql::StoredAnswer
