#pragma once
// Turns one complete answer body into records and calls the delegate back. The procedure does
// not know the endpoint: it recognises top-level keys in a fixed order, with early exits.

#include "api/AnswerReceiver.h"

#include <string>
#include <string_view>

namespace ql {

// Larger answers are refused before deciphering: no real answer comes near it.
inline constexpr size_t kMaxAnswerBytes = 8 * 1024 * 1024;

class ResponseDecoder {
public:
    // `classItems` receives the decoded records (empty optional: "nothing").
    static void decode(std::string_view body, const std::string& identify, const DelegateRef& delegate,
                       std::optional<RecordList>& classItems);

    // The record builders, one per answer key (entries that are not objects are skipped).
    static Lesson openLesson(const nlohmann::json& entry);
    static CourseSummary courseSummary(const nlohmann::json& entry);
    static CourseDetails classDetails(const nlohmann::json& entry);
    static AccountRecord account(const nlohmann::json& entry);
    static OrderSummary orderSummary(const nlohmann::json& entry);
    static NewsItem newsItem(const nlohmann::json& entry);
    static NewsItem headline(const nlohmann::json& entry);
    static NewsItem article(const nlohmann::json& entry);
    static MyCourse myClass(const nlohmann::json& entry);
    static MyCourse packageClass(const nlohmann::json& entry);
    static CourseLesson lesson(const nlohmann::json& entry);
};

}  // namespace ql
