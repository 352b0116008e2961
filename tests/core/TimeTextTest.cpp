#include "api/Records.h"
#include "protocol/ClockTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace ql;

TEST(ClockTexts, RelativeStudyTime) {
    long long now = *ClockTexts::parseDate("2026/12/11 12:00:00:000");
    struct Case { long long agoMs; std::string text; };
    for (const auto& c : std::vector<Case>{
             {30'000, "未学习"}, {90'000, "1分钟前"}, {7'200'000, "2小时前"}, {45LL * 86'400'000, "1月前"},
             {3'600'000, ""}, {60'000, ""}, {86'400'000, ""}, {3LL * 86'400'000 + 5, "3天前"},
             {3'599'999, "59分钟前"}, {86'399'999, "24小时前"}, {-5'000, "未学习"}}) {
        EXPECT_EQ(ClockTexts::intervalSince(ClockTexts::formatDate(now - c.agoMs), now), c.text) << c.agoMs;
    }
    // A text that does not parse counts as the start of 1970.
    EXPECT_TRUE(ClockTexts::intervalSince("not a date", now).ends_with("月前"));
    EXPECT_TRUE(ClockTexts::isLessThanOneMinuteFrom(ClockTexts::formatDate(now - 59'000), now));
    EXPECT_TRUE(ClockTexts::isLessThanOneMinuteFrom(ClockTexts::formatDate(now + 600'000), now));
    EXPECT_FALSE(ClockTexts::isLessThanOneMinuteFrom(ClockTexts::formatDate(now - 60'000), now));
    EXPECT_FALSE(ClockTexts::isLessThanOneMinuteFrom("2026-12-11", now));
}

TEST(ClockTexts, ClockTexts) {
    auto now = ClockTexts::getNowDate();
    ASSERT_EQ(now.size(), 23u);
    auto parsed = ClockTexts::parseDate(now);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ClockTexts::formatDate(*parsed), now);
    EXPECT_EQ(ClockTexts::getDate().size(), 2u);
    EXPECT_FALSE(ClockTexts::parseDate("2026/13/01 00:00:00:000"));
    EXPECT_FALSE(ClockTexts::parseDate("2026/12/01 00:00:00:000trailing"));
}

TEST(NewsItem, PublicationTimeTexts) {
    const long long now = 1'800'000'000;
    struct Case { long long ago; std::string text; };
    for (const auto& c : std::vector<Case>{{-100, "刚刚"}, {0, "刚刚"}, {59, "刚刚"}, {60, "1分钟前"},
                                           {3599, "59分钟前"}, {3600, "1小时前"}, {86399, "23小时前"},
                                           {86400, "1天前"}, {604799, "6天前"}, {604800, "1周前"},
                                           {2419199, "3周前"}}) {
        NewsItem item;
        item.classTimeLength = std::to_string(now - c.ago);
        EXPECT_EQ(item.timestampAt(now), c.text) << c.ago;
    }
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            setenv(name, value, 1);
        }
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

TEST(NewsItem, OldDatesAreChineseWhateverTheLocaleAndFitTheRow) {
    const long long published = 1'792'483'740;  // 2026-10-20 08:09 UTC
    for (const char* locale : {"en_US.UTF-8", "C", "zh_CN.UTF-8"}) {
        ScopedEnv env{{"LC_ALL", locale}, {"LANG", locale}, {"TZ", "UTC"}};
        NewsItem old;
        old.classTimeLength = std::to_string(published);
        EXPECT_EQ(old.timestampAt(published + 29 * 86400), "2026-10-20") << locale;
        EXPECT_EQ(old.absoluteTime(), "2026年10月20日 08:09") << locale;
    }
}
