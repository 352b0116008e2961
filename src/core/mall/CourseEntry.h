#pragma once
// The stored course entry that the cart ("myCart") and the favourites ("myFav") keep per course:
// ten texts taken from a details record, in a fixed order that stored preferences rely on.
//
//   0 NetclassId   1 Title     2 ActualPrice   3 TypeName   4 netclassext_fw
//   5 teacher      6 netclassext   7 Price     8 TimeLength   9 SubjectName

#include "api/Records.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ql::CourseEntry {

inline constexpr size_t kTexts = 10;

// A value as the entry stores it: a text as it is, a number in decimal, a truth value as "1" or
// "0", and no value at all (a missing key or a null) as "(null)".
std::string storedText(const Text& field);

// The entry of a details record: a JSON list of exactly ten texts.
nlohmann::json make(const CourseDetails& details);

// Whether a stored element is an entry at all (lists are; anything else is skipped).
bool isEntry(const nlohmann::json& element);

// The course number of an entry (index 0 as text), "" for anything that is not an entry.
std::string numberOf(const nlohmann::json& element);

// The details record an entry stands for (for the order form and the list rows). Positions the
// entry lacks stay empty.
CourseDetails details(const nlohmann::json& entry);

}  // namespace ql::CourseEntry
