#pragma once
// One list of stored course entries in the preferences: the cart ("myCart") or the favourites
// ("myFav"). The store is the truth: every call reads the list afresh, and every change is
// written back and flushed at once. Courses are told apart by their number (an entry's first
// text); a list never holds a number twice. Elements that are not entries are kept as they are
// but never shown, counted or matched.

#include "api/Records.h"
#include "platform/Preferences.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace ql {

class StoredCourses {
public:
    static constexpr const char* kCartKey = "myCart";
    static constexpr const char* kFavouritesKey = "myFav";

    // The lists of the running app.
    static StoredCourses cart();
    static StoredCourses favourites();

    StoredCourses(Preferences& prefs, std::string key) : prefs_(prefs), key_(std::move(key)) {}

    // The entries, in stored order, and the details records they stand for.
    std::vector<nlohmann::json> entries() const;
    std::vector<CourseDetails> courses() const;
    bool contains(const std::string& number) const;
    bool contains(const CourseDetails& course) const;

    // Appends the course's entry unless its number is in the list; true when it was appended.
    bool add(const CourseDetails& course);
    // Removes the course with that number; true when it was there.
    bool remove(const std::string& number);

    // The sum of the current prices in whole units ("199.50" counts 199); nothing when a price
    // cannot be believed (see api/Amount.h).
    std::optional<long long> total() const;

    // Putting a course into the cart: a new course is appended (Added); the course that is the
    // cart's last entry stays where it is (AlreadyLast); a course deeper in the cart is not
    // added again (AlreadyInside).
    enum class CartOutcome { Added, AlreadyLast, AlreadyInside };
    CartOutcome addToCart(const CourseDetails& course);

    // Removes a favourite, or adds a course that is not one; true when it is a favourite now.
    bool toggle(const CourseDetails& course);

private:
    nlohmann::json elements() const;
    void write(nlohmann::json elements);

    Preferences& prefs_;
    std::string key_;
};

}  // namespace ql
