/*
 * Keeps a list of course entries in the standard preferences under one key, for either the cart or
 * the favourites. Every change reads the whole stored array, edits that copy, writes it back and
 * synchronizes, so nothing is cached between calls. Elements that are not entries stay in storage,
 * but reading, lookup and removal skip them.
 */
#include "mall/StoredCourses.h"

#include "api/Amount.h"
#include "mall/CourseEntry.h"

#include <algorithm>

namespace ql {

StoredCourses StoredCourses::cart() { return {Preferences::standard(), kCartKey}; }
StoredCourses StoredCourses::favourites() { return {Preferences::standard(), kFavouritesKey}; }

nlohmann::json StoredCourses::elements() const {
    auto value = prefs_.objectForKey(key_);
    // A missing value, or one that is not an array, reads as an empty list.
    return value && value->is_array() ? *value : nlohmann::json::array();
}

void StoredCourses::write(nlohmann::json elements) {
    prefs_.setObject(key_, std::move(elements));
    prefs_.synchronize();
}

std::vector<nlohmann::json> StoredCourses::entries() const {
    std::vector<nlohmann::json> out;
    for (auto& element : elements())
        if (CourseEntry::isEntry(element)) out.push_back(element);
    return out;
}

std::vector<CourseDetails> StoredCourses::courses() const {
    std::vector<CourseDetails> out;
    for (const auto& entry : entries()) out.push_back(CourseEntry::details(entry));
    return out;
}

bool StoredCourses::contains(const std::string& number) const {
    const auto list = elements();
    return std::any_of(list.begin(), list.end(), [&](const nlohmann::json& e) {
        return CourseEntry::isEntry(e) && CourseEntry::numberOf(e) == number;
    });
}

bool StoredCourses::contains(const CourseDetails& course) const {
    // Matches by stored text, so a record without NetclassId matches an entry stored as "(null)".
    return contains(CourseEntry::storedText(course.NetclassId));
}

bool StoredCourses::add(const CourseDetails& course) {
    if (contains(course)) return false;
    auto list = elements();
    list.push_back(CourseEntry::make(course));
    write(std::move(list));
    return true;
}

// Every entry with this number is removed, duplicates included. When none matched, nothing is
// written and the result is false.
bool StoredCourses::remove(const std::string& number) {
    auto list = elements();
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const nlohmann::json& e) {
                                  return CourseEntry::isEntry(e) && CourseEntry::numberOf(e) == number;
                              }),
               list.end());
    if (list.size() == before) return false;
    write(std::move(list));
    return true;
}

std::optional<long long> StoredCourses::total() const {
    std::optional<long long> sum = 0;
    for (const auto& entry : entries())
        if (entry.size() > 2) sum = addAmounts(sum, amountOf(entry[2]));
    return sum;
}

StoredCourses::CartOutcome StoredCourses::addToCart(const CourseDetails& course) {
    const auto list = elements();
    const std::string number = CourseEntry::storedText(course.NetclassId);
    // AlreadyLast only when the newest stored element is an entry for this course; otherwise add
    // decides between Added and AlreadyInside.
    const std::string last = list.empty() ? std::string() : CourseEntry::numberOf(list.back());
    if (last == number && CourseEntry::isEntry(list.back())) return CartOutcome::AlreadyLast;
    return add(course) ? CartOutcome::Added : CartOutcome::AlreadyInside;
}

// Returns true when the course was added and false when it was removed.
bool StoredCourses::toggle(const CourseDetails& course) {
    if (remove(CourseEntry::storedText(course.NetclassId))) return false;
    add(course);
    return true;
}

}  // namespace ql
