/*
 * Converts between a course details record and its stored entry, a JSON list whose positions
 * follow kLayout. make writes each field through storedText, and details reads the positions back
 * in the same order.
 */
#include "mall/CourseEntry.h"

namespace ql::CourseEntry {

namespace {

// Which record field each position of the entry holds.
using Field = Text CourseDetails::*;
// Changing this order changes how every stored cart and favourites entry is read back.
constexpr Field kLayout[kTexts] = {
    &CourseDetails::NetclassId,  &CourseDetails::Title,       &CourseDetails::ActualPrice, &CourseDetails::TypeName,
    &CourseDetails::netclassext_fw, &CourseDetails::teacher,  &CourseDetails::netclassext, &CourseDetails::Price,
    &CourseDetails::TimeLength,  &CourseDetails::SubjectName,
};

}  // namespace

std::string storedText(const Text& field) {
    if (!field || field->is_null()) return "(null)";
    if (field->is_boolean()) return field->get<bool>() ? "1" : "0";
    if (field->is_string() || field->is_number()) return textOf(*field);
    // Arrays and objects are kept as their JSON text.
    return field->dump();
}

nlohmann::json make(const CourseDetails& details) {
    nlohmann::json entry = nlohmann::json::array();
    for (Field f : kLayout) entry.push_back(storedText(details.*f));
    return entry;
}

bool isEntry(const nlohmann::json& element) { return element.is_array(); }

std::string numberOf(const nlohmann::json& element) {
    if (!isEntry(element) || element.empty()) return {};
    return textOf(element[0]);
}

CourseDetails details(const nlohmann::json& entry) {
    CourseDetails d;
    if (!isEntry(entry)) return d;
    // Values are copied back as they were stored, so a field written as "(null)" comes back as
    // that text, not as a null. Positions after the tenth are ignored.
    for (size_t i = 0; i < kTexts && i < entry.size(); ++i) d.*kLayout[i] = entry[i];
    return d;
}

}  // namespace ql::CourseEntry
