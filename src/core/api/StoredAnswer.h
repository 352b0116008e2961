#pragma once
// The cached-first loads of the news screens: a screen looks up the answer the response cache
// holds for exactly its URL, opens it like a network answer and shows it before (or instead of)
// asking the network.

#include "api/Records.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ql::StoredAnswer {

// The stored answer of exactly `url`, opened and parsed; nothing when no intact entry is stored,
// or its body does not open to a JSON object.
std::optional<nlohmann::json> open(const std::string& url);

// An answer body opened and parsed; nothing when it does not open to a JSON object (an error
// page, a cut answer, garbage).
std::optional<nlohmann::json> openBody(std::string_view body);

// The news records of the array under `key` ("consult_list_arr", "headline_arr" or
// "consult_article"), built as the decoder builds them, at most `limit` entries; empty when the
// key holds no array (the service's "null").
RecordList newsRecords(const nlohmann::json& answer, const char* key, std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace ql::StoredAnswer
