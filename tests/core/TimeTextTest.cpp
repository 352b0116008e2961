/*
 * Checks the clock texts of the API records: relative study times, millisecond stamps read and
 * written in local time, the system clock's now, and news items' publication times. ScopedEnv sets
 * environment variables such as TZ, LOCPATH and LC_ALL for one scope and puts them back;
 * builtLocales compiles the needed locales once with localedef into a scratch folder;
 * EnvironmentLocale then applies the environment's locale the way an application start does. The
 * order matters: ScopedEnv must be made before EnvironmentLocale so setlocale reads the new
 * variables, and destruction in reverse returns to "C" before the variables are restored.
 */
#include "api/Records.h"
#include "protocol/ClockTexts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace ql;

namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
public:
    // A variable that was unset is saved as nullopt so the destructor can unset it again rather
    // than set it empty.
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            setenv(name, value, 1);
        }
        // Without tzset a changed TZ may not reach the C library's local-time conversions.
        tzset();
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        tzset();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The locales the app may meet, built from the system's locale sources into a scratch folder
// that LOCPATH names, so that none has to be installed. Built once per run.
std::string builtLocales() {
    // Static, so the folder outlives every test that points LOCPATH at it; the lambda runs only on
    // the first call.
    static qltest::TempDir folder;
    static const bool built = [] {
        for (const char* name : {"en_US", "zh_CN"}) {
            auto made = qltest::runProgram({"/usr/bin/localedef", "-i", name, "-f", "UTF-8",
                                            (folder.path() / (std::string(name) + ".UTF-8")).string()});
            // A failed build is reported but the path is still returned, and the test's locale
            // check then fails with its own message.
            if (made.status != 0) ADD_FAILURE() << "localedef " << name << ": " << made.err;
        }
        return true;
    }();
    (void)built;
    return folder.path().string();
}

// Takes the locale from the environment, as the app's start does (its Qt application object
// calls setlocale(LC_ALL, "")), and goes back to "C" at the end of the scope.
class EnvironmentLocale {
public:
    EnvironmentLocale() {
        // setlocale returns null when the locale cannot be loaded; the empty name then fails the
        // check in the test.
        const char* taken = std::setlocale(LC_ALL, "");
        name_ = taken ? taken : "";
    }
    // Always back to "C", whatever was in effect before.
    ~EnvironmentLocale() { std::setlocale(LC_ALL, "C"); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

}  // namespace

TEST(ClockTexts, RelativeStudyTime) {
    // Stamps are milliseconds, written "yyyy/MM/dd HH:mm:ss:SSS".
    long long now = *ClockTexts::parseDate("2026/12/11 12:00:00:000");
    struct Case { long long agoMs; std::string text; };
    for (const auto& c : std::vector<Case>{
             {30'000, "未学习"}, {90'000, "1分钟前"}, {7'200'000, "2小时前"}, {45LL * 86'400'000, "1月前"},
             {3'600'000, ""}, {60'000, ""}, {86'400'000, ""}, {3LL * 86'400'000 + 5, "3天前"},
             {3'599'999, "59分钟前"}, {86'399'999, "24小时前"}, {-5'000, "未学习"}}) {
        // Each time is first written as text and read back, so the text format takes part in every
        // case. Exactly one minute, one hour or one day gives an empty text, while a millisecond
        // less stays in the smaller unit (3599999 gives 59 minutes) and a future time counts as
        // not yet studied.
        EXPECT_EQ(ClockTexts::intervalSince(ClockTexts::formatDate(now - c.agoMs), now), c.text) << c.agoMs;
    }
    // A text that does not parse counts as the start of 1970.
    EXPECT_TRUE(ClockTexts::intervalSince("not a date", now).ends_with("月前"));
    EXPECT_TRUE(ClockTexts::isLessThanOneMinuteFrom(ClockTexts::formatDate(now - 59'000), now));
    // A time ten minutes ahead still counts as within a minute.
    EXPECT_TRUE(ClockTexts::isLessThanOneMinuteFrom(ClockTexts::formatDate(now + 600'000), now));
    EXPECT_FALSE(ClockTexts::isLessThanOneMinuteFrom(ClockTexts::formatDate(now - 60'000), now));
    EXPECT_FALSE(ClockTexts::isLessThanOneMinuteFrom("2026-12-11", now));
}

TEST(ClockTexts, ClockTexts) {
    // Local time, to the millisecond: one instant as read in Beijing and at Greenwich.
    const long long instant = 1'792'483'740'123;  // 2026-10-20 08:09:00.123 UTC
    for (const auto& [zone, text] : std::vector<std::pair<const char*, std::string>>{
             {"CST-8", "2026/10/20 16:09:00:123"}, {"UTC0", "2026/10/20 08:09:00:123"}}) {
        // POSIX TZ signs are reversed, so "CST-8" is eight hours ahead of UTC: 08:09 UTC reads as
        // 16:09; each loop turn puts TZ back.
        ScopedEnv env{{"TZ", zone}};
        EXPECT_EQ(ClockTexts::formatDate(instant), text) << zone;
        EXPECT_EQ(ClockTexts::parseDate(text), instant) << zone;
    }
    // Now is the system clock's now.
    using std::chrono::system_clock;
    const auto msOf = [](system_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    };
    // Now is checked by bracketing it between two reads of the system clock.
    const long long before = msOf(system_clock::now());
    const auto now = ClockTexts::parseDate(ClockTexts::nowText());
    const long long after = msOf(system_clock::now());
    ASSERT_TRUE(now);
    EXPECT_LE(before, *now);
    EXPECT_LE(*now, after);
    // A two-digit text from 00 to 59.
    const std::string minute = ClockTexts::getDate();
    ASSERT_EQ(minute.size(), 2u);
    EXPECT_TRUE(minute >= "00" && minute <= "59") << minute;
    // Month 13 and text after the milliseconds are both refused.
    EXPECT_FALSE(ClockTexts::parseDate("2026/13/01 00:00:00:000"));
    EXPECT_FALSE(ClockTexts::parseDate("2026/12/01 00:00:00:000trailing"));
}

TEST(NewsItem, PublicationTimeTexts) {
    // News times are whole seconds, not milliseconds; the publication time is stored as decimal
    // text in classTimeLength.
    const long long now = 1'800'000'000;
    struct Case { long long ago; std::string text; };
    // Under 60 seconds, and any future time, is the "just now" text; 604800 seconds (seven days)
    // turns days into weeks, and 2419199, one second short of 28 days, is still 3 weeks.
    for (const auto& c : std::vector<Case>{{-100, "刚刚"}, {0, "刚刚"}, {59, "刚刚"}, {60, "1分钟前"},
                                           {3599, "59分钟前"}, {3600, "1小时前"}, {86399, "23小时前"},
                                           {86400, "1天前"}, {604799, "6天前"}, {604800, "1周前"},
                                           {2419199, "3周前"}}) {
        NewsItem item;
        item.classTimeLength = std::to_string(now - c.ago);
        EXPECT_EQ(item.timestampAt(now), c.text) << c.ago;
    }
}

TEST(NewsItem, OldDatesAreChineseWhateverTheLocaleAndFitTheRow) {
    const long long published = 1'792'483'740;  // 2026-10-20 08:09 UTC
    const std::string locales = builtLocales();
    for (const char* locale : {"en_US.UTF-8", "C", "zh_CN.UTF-8"}) {
        // LOCPATH points the C library at the freshly built locales; TZ is UTC so the absolute
        // time reads 08:09.
        ScopedEnv env{{"LOCPATH", locales.c_str()}, {"LC_ALL", locale}, {"LANG", locale}, {"TZ", "UTC"}};
        EnvironmentLocale inEffect;
        ASSERT_EQ(inEffect.name(), locale) << "the locale is not in effect";
        NewsItem old;
        old.classTimeLength = std::to_string(published);
        // 29 days is past the relative texts, so the date is written out instead, the same in
        // every locale.
        EXPECT_EQ(old.timestampAt(published + 29 * 86400), "2026-10-20") << locale;
        EXPECT_EQ(old.absoluteTime(), "2026年10月20日 08:09") << locale;
    }
}
