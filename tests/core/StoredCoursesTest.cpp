// The cart and favourites lists over a real preferences file, and the stored course entry.

#include "TestSupport.h"
#include "mall/CourseEntry.h"
#include "mall/CourseRating.h"
#include "mall/Hotline.h"
#include "mall/StoredCourses.h"
#include "platform/FileUtil.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ql;
using nlohmann::json;

namespace {

CourseDetails course(const std::string& number, json actualPrice = "100") {
    CourseDetails d;
    d.NetclassId = number;
    d.Title = "课程" + number;
    d.ActualPrice = std::move(actualPrice);
    d.Price = "300";
    d.teacher = "<p>林书恒</p>";
    return d;
}

class StoredCoursesTest : public ::testing::Test {
protected:
    // What a fresh store reads from the file the lists were written to.
    json reread(const char* key) const { return Preferences(file()).objectForKey(key).value_or(json()); }
    std::filesystem::path file() const { return dir.path() / "preferences.json"; }

    qltest::TempDir dir;
    Preferences prefs{file()};
    StoredCourses cart{prefs, StoredCourses::kCartKey};
    StoredCourses favourites{prefs, StoredCourses::kFavouritesKey};
};

}  // namespace

TEST(CourseEntry, TenTextsInStoredOrderWithNumbersNullsAndMissingKeys) {
    CourseDetails d;
    d.NetclassId = 10001;          // a number: its decimal text
    d.Title = "2026国考笔试全程班";
    d.ActualPrice = 199.5;
    d.TypeName = nullptr;          // a null, like a missing key
    d.netclassext_fw = "<ul>服务</ul>";
    d.teacher = "<p>师</p>";
    d.netclassext = "<p>特色</p>";
    d.Price = "1980";
    d.TimeLength = 24;
    // SubjectName missing
    const json entry = CourseEntry::make(d);
    EXPECT_EQ(entry, json({"10001", "2026国考笔试全程班", "199.5", "(null)", "<ul>服务</ul>", "<p>师</p>",
                           "<p>特色</p>", "1980", "24", "(null)"}));
    EXPECT_EQ(CourseEntry::numberOf(entry), "10001");

    // The record rebuilt from it carries the texts back to their fields.
    const CourseDetails back = CourseEntry::details(entry);
    EXPECT_EQ(textOf(back.NetclassId), "10001");
    EXPECT_EQ(textOf(back.ActualPrice), "199.5");
    EXPECT_EQ(textOf(back.Price), "1980");
    EXPECT_EQ(textOf(back.TimeLength), "24");
    EXPECT_EQ(textOf(back.netclassext), "<p>特色</p>");
    EXPECT_EQ(textOf(back.netclassext_fw), "<ul>服务</ul>");
    EXPECT_EQ(textOf(back.teacher), "<p>师</p>");
    EXPECT_EQ(textOf(back.SubjectName), "(null)");

    // A short entry fills what it has; something that is not an entry gives nothing.
    EXPECT_EQ(textOf(CourseEntry::details(json{"7", "短"}).Title), "短");
    EXPECT_FALSE(CourseEntry::details(json{"7", "短"}).Price);
    EXPECT_EQ(CourseEntry::numberOf("10001"), "");
}

TEST_F(StoredCoursesTest, CartOutcomesNewLastAndDeeper) {
    EXPECT_EQ(cart.addToCart(course("A")), StoredCourses::CartOutcome::Added);
    EXPECT_EQ(cart.addToCart(course("A")), StoredCourses::CartOutcome::AlreadyLast);
    EXPECT_EQ(cart.addToCart(course("B")), StoredCourses::CartOutcome::Added);
    EXPECT_EQ(cart.addToCart(course("A")), StoredCourses::CartOutcome::AlreadyInside);
    EXPECT_EQ(cart.addToCart(course("B")), StoredCourses::CartOutcome::AlreadyLast);

    // Written through to the file at once, each course once, in the order added.
    const json stored = reread("myCart");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], CourseEntry::make(course("A")));
    EXPECT_EQ(stored[1][0], "B");
}

TEST_F(StoredCoursesTest, DeletesByNumberPastElementsThatAreNotEntries) {
    // A stored list with an element that is not an entry: the screens show A, B, C as rows 0..2.
    prefs.setObject("myCart", json{CourseEntry::make(course("A")), "stray", CourseEntry::make(course("B")),
                                   CourseEntry::make(course("C"))});
    ASSERT_EQ(cart.entries().size(), 3u);

    // Row 1 is B; removing by position 1 would have taken the stray element, by number takes B.
    EXPECT_TRUE(cart.remove(textOf(cart.courses()[1].NetclassId)));
    const json stored = reread("myCart");
    EXPECT_EQ(stored, json({CourseEntry::make(course("A")), "stray", CourseEntry::make(course("C"))}));
    EXPECT_FALSE(cart.remove("B"));
    EXPECT_FALSE(cart.contains("B"));
    EXPECT_TRUE(cart.contains("C"));
}

TEST_F(StoredCoursesTest, TotalInWholeUnits) {
    EXPECT_EQ(cart.total(), 0);  // absent
    cart.add(course("A", "100"));
    cart.add(course("B", "199.50"));
    cart.add(course("C", 80));
    prefs.setObject("myCart", [&] {
        json list = *prefs.objectForKey("myCart");
        list.push_back({{"not", "an entry"}});
        return list;
    }());
    EXPECT_EQ(cart.total(), 379);
    cart.remove("B");
    EXPECT_EQ(cart.total(), 180);

    // A price edited by hand past belief leaves the total untold, whatever the others add up to.
    for (const json& price : {json("1e30"), json::parse("1e30"), json("99999999999999999999"), json("10000001")}) {
        SCOPED_TRACE(price.dump());
        json list = *prefs.objectForKey("myCart");
        list[0][2] = price;
        prefs.setObject("myCart", list);
        EXPECT_EQ(cart.total(), std::nullopt);
    }
    cart.remove("A");
    EXPECT_EQ(cart.total(), 80);

    // A stored value that is not a list reads as an empty cart.
    prefs.setObject("myCart", "broken");
    EXPECT_TRUE(cart.entries().empty());
    EXPECT_EQ(cart.total(), 0);
    EXPECT_EQ(cart.addToCart(course("A")), StoredCourses::CartOutcome::Added);
}

TEST_F(StoredCoursesTest, FavouriteToggleReturnsTheListToItsFormerContents) {
    favourites.add(course("A"));
    const json before = reread("myFav");
    EXPECT_TRUE(favourites.toggle(course("B")));
    EXPECT_TRUE(favourites.contains(course("B")));
    EXPECT_FALSE(favourites.toggle(course("B")));
    EXPECT_EQ(reread("myFav"), before);
    // The two lists are apart.
    EXPECT_TRUE(cart.entries().empty());
}

TEST(CourseRating, ReadsTheFirstRatingWithinZeroToFive) {
    qltest::TempDir dir;
    auto write = [&](const std::string& text) {
        std::ofstream(dir.path() / "Data.plist") << text;
        return CourseRating::load(dir.path() / "Data.plist");
    };
    EXPECT_DOUBLE_EQ(write("<plist><array><dict><key>Rating</key><real>3.5</real></dict>"
                           "<dict><key>Rating</key><real>1</real></dict></array></plist>"),
                     3.5);
    EXPECT_DOUBLE_EQ(write("<plist><array><dict><key>Rating</key><integer>9</integer></dict></array></plist>"), 5);
    EXPECT_DOUBLE_EQ(write("<plist><array><dict><key>Other</key><real>2</real></dict></array></plist>"), 0);
    EXPECT_DOUBLE_EQ(CourseRating::load(dir.path() / "missing.plist"), 0);
    // The shipped resource has one.
    EXPECT_GT(CourseRating::shipped(), 0);
}

TEST(Hotline, ConfiguredOrDefaultNumberAndItsTelephoneAddress) {
    const AppConfig saved = AppConfig::current();
    AppConfig config = saved;
    config.extra.erase("hotline");
    AppConfig::setCurrent(config);
    EXPECT_EQ(Hotline::number(), "400-806-2026");
    EXPECT_EQ(Hotline::telAddress(), "tel:4008062026");
    config.extra["hotline"] = "+86 10 8888-0000";
    AppConfig::setCurrent(config);
    EXPECT_EQ(Hotline::telAddress(), "tel:861088880000");
    AppConfig::setCurrent(saved);
}
