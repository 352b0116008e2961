// The preferences file as a hand or another program may leave it: nested without end, larger than
// a start reads, numbers beyond any integer; and the store never writes a file it would refuse.

#include "TestSupport.h"
#include "platform/Preferences.h"
#include "share/MicroblogClient.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

using namespace ql;
using nlohmann::json;

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The files set aside beside `file`, removed once counted.
int takeAside(const std::filesystem::path& file, const std::string& expected) {
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (!entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-")) continue;
        ++aside;
        EXPECT_EQ(fileText(entry.path()), expected);
        std::filesystem::remove(entry.path());
    }
    return aside;
}

std::string nested(const std::string& key, size_t lists) {
    return "{\"" + key + "\":" + std::string(lists, '[') + std::string(lists, ']') + "}";
}

json nestedValue(int lists) {
    json value = "course";
    for (int i = 0; i < lists; ++i) value = json::array({std::move(value)});
    return value;
}

}  // namespace

TEST(PreferencesFile, NestingPastTheLimitIsADamagedFile) {
    qltest::TempDir dir;
    const auto file = dir.path() / "preferences.json";
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"64 levels, the file's own dictionary counted", nested("myCart", 63), true},
        {"65 levels", nested("myCart", 64), false},
        {"a 105 kB cart nested 52 400 deep", nested("myCart", 52'400), false},
        {"200 kB of nesting beside a login", "{\"userid\":\"kaoshi2026\",\"a\":" + nested("b", 100'000) + "}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary) << c.text;
        Preferences prefs(file);
        EXPECT_EQ(prefs.contains("myCart"), c.read);
        EXPECT_FALSE(prefs.contains("userid"));
        EXPECT_EQ(takeAside(file, c.text), c.read ? 0 : 1);
        // The first write is compact: a file of what was read, nothing more.
        prefs.setObject("wifi", "ONLYWIFIISON");
        ASSERT_TRUE(prefs.synchronize());
        const std::string kept = c.read ? c.text.substr(0, c.text.size() - 1) + "," : "{";
        EXPECT_EQ(fileText(file), kept + "\"wifi\":\"ONLYWIFIISON\"}");
    }

    // A value that would nest past the limit is not taken in, so it is never written either.
    Preferences prefs(file);
    prefs.setObject("Userpoint", nestedValue(64));
    EXPECT_FALSE(prefs.contains("Userpoint"));
    prefs.setObject("Userpoint", nestedValue(63));
    ASSERT_TRUE(prefs.synchronize());
    EXPECT_EQ(Preferences(file).objectForKey("Userpoint"), nestedValue(63));
}

TEST(PreferencesFile, NeverWritesAFileItWouldRefuse) {
    qltest::TempDir dir;
    const auto file = dir.path() / "preferences.json";
    // 70 000 cart entries: 12 MB pretty-printed, past what a start reads, but well within it
    // written compactly.
    json cart = json::array();
    for (int i = 0; i < 70'000; ++i)
        cart.push_back({std::to_string(10'000 + i), "国考笔试班", "1280", "1.jpg", "服务", "林书恒", "特色", "1980", "24", "行测"});
    ASSERT_GT(cart.dump(2).size(), Preferences::kMaxFileBytes);
    {
        Preferences prefs(file);
        prefs.setObject("userid", "kaoshi2026");
        prefs.setObject("myCart", cart);
        ASSERT_TRUE(prefs.synchronize());
        const std::string written = fileText(file);

        // Twice the cart is more than a start reads: the write is refused and the file keeps
        // what it held, while the store keeps trying.
        prefs.setObject("myFav", cart);
        EXPECT_FALSE(prefs.synchronize());
        EXPECT_EQ(fileText(file), written);
        prefs.removeObject("myFav");
        prefs.setObject("wifi", "ONLYWIFIISOFF");
        EXPECT_TRUE(prefs.synchronize());
    }
    Preferences again(file);
    EXPECT_EQ(again.stringForKey("userid"), "kaoshi2026");
    EXPECT_EQ(again.objectForKey("myCart"), cart);
    EXPECT_EQ(again.stringForKey("wifi"), "ONLYWIFIISOFF");
    EXPECT_FALSE(again.contains("myFav"));
    EXPECT_EQ(takeAside(file, ""), 0);
}

TEST(PreferencesFile, NumbersBeyondAnyIntegerReadClamped) {
    qltest::TempDir dir;
    const auto file = dir.path() / "preferences.json";
    std::ofstream(file) << R"({"returncode":1e19,"low":-1e300,"a":18446744073709551615,"text":"99999999999999999999",)"
                           R"("SinaWeiboAuthData":{"AccessTokenKey":"t","UserIDKey":"u","ExpirationDateKey":1e300}})";
    Preferences prefs(file);
    EXPECT_EQ(prefs.integerForKey("returncode"), 9'200'000'000'000'000'000LL);
    EXPECT_EQ(prefs.integerForKey("low"), -9'200'000'000'000'000'000LL);
    EXPECT_EQ(prefs.integerForKey("a"), LLONG_MAX);
    EXPECT_EQ(prefs.integerForKey("text"), LLONG_MAX);

    // The stored microblog sign-in: an expiry past any clock is far off, not at some wrapped moment.
    auto signIn = MicroblogClient::storedSignIn(prefs);
    ASSERT_TRUE(signIn);
    EXPECT_GT(signIn->expiry, std::chrono::system_clock::now());
}
