/*
 * Tests the platform layer: the run loop's ordering of tasks and timers and its main-thread check,
 * notification observers with token-based removal and sender filtering, the preferences store's
 * persistence and its handling of damaged or non-regular files, login reset on the shared
 * preferences store, and strict Base64 decoding. Each preferences test works in its own
 * qltest::TempDir, so files from one case never reach another. The login test points the shared
 * Preferences::standard() store at a temporary file and opens an empty path at the end.
 */
#include "TestSupport.h"
#include "platform/Base64.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "protocol/LoginState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace ql;
using namespace std::chrono_literals;

TEST(RunLoop, RunsPostedTasksAndTimersInOrder) {
    RunLoop loop;
    std::vector<int> order;
    // The timers are posted in reverse order of their delays, and the plain post comes from
    // another thread, so the expected order 1, 2, 3 shows that a plain post runs before the timers
    // and that timers run by deadline (10 ms before 30 ms), not by posting order.
    loop.postAfter(30ms, [&] { order.push_back(3); });
    loop.postAfter(10ms, [&] { order.push_back(2); });
    // The thread is joined before runUntil, so the cross-thread post is already queued when the
    // loop starts.
    std::thread([&] { loop.post([&] { order.push_back(1); }); }).join();
    // The 2 s bound keeps a loop that never satisfies the predicate from hanging the test.
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 3; }, 2s));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The test thread, which created and ran the loop, is its main thread, and the same check made
    // from a new thread must report false.
    EXPECT_TRUE(loop.isMainThread());
    bool other = true;
    std::thread([&] { other = loop.isMainThread(); }).join();
    EXPECT_FALSE(other);
}

TEST(NotificationCenter, TokensUnsubscribeAndObjectsFilter) {
    NotificationCenter center;
    int a = 0, b = 0, sender = 0, other = 0;
    std::string text;
    // Unfiltered observer: it counts every post of this name whatever its sender, and keeps the
    // objectText of the latest one.
    auto any = center.addObserver("QLDownloadNotification", [&](const Notification& n) { ++a; text = n.objectText; });
    {
        // Filtered on &sender, and its token is destroyed at the end of this block, which must
        // unsubscribe it.
        auto only = center.addObserver("QLDownloadNotification", [&](const Notification&) { ++b; }, &sender);
        center.post("QLDownloadNotification", &sender);
        center.post("QLDownloadNotification", &other);
        center.post(Notification{"QLDownloadNotification", nullptr, "1", {}});
        center.post("SomethingElse", &sender);
    }
    center.post("QLDownloadNotification", &sender);
    // a is 4: the posts from &sender, from &other and with a null object inside the block, plus
    // the post after it, while SomethingElse matches no name. b is 1, because the post after the
    // block comes once its token is gone.
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 1);
    // The third post set text to "1", and the last post carries no object text, so each delivery
    // overwrites text rather than keeping the last non-empty value.
    EXPECT_EQ(text, "");

    // An observer that unsubscribes another during a post: the other is not called afterwards.
    ObserverToken second;
    int secondCalls = 0;
    // first is added before second and resets second's token when called, so secondCalls staying 0
    // shows that the post skips an observer removed during that same post.
    auto first = center.addObserver("X", [&](const Notification&) { second.reset(); });
    second = center.addObserver("X", [&](const Notification&) { ++secondCalls; });
    center.post("X");
    EXPECT_EQ(secondCalls, 0);
}

TEST(Preferences, PersistsAtomicallyWithPrivateMode) {
    qltest::TempDir dir;
    auto file = dir.path() / "Documents" / "preferences.json";
    {
        Preferences prefs(file);
        prefs.setObject("userid", "kaoshi2026");
        prefs.setObject("Userpoint", 120);
        prefs.setObject("myCart", nlohmann::json::array({nlohmann::json::array({"1", "国考申论"})}));
        prefs.setObject("flag", true);
        prefs.setObject("UserFace", nullptr);  // the store keeps no null
        // The block's end then drops this store before a fresh one reads the file.
        ASSERT_TRUE(prefs.synchronize());
    }
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Preferences again(file);
    EXPECT_EQ(again.stringForKey("userid"), "kaoshi2026");
    EXPECT_EQ(again.integerForKey("Userpoint"), 120);
    // A number stored under Userpoint also reads back as text, so stringForKey converts numbers.
    EXPECT_EQ(again.stringForKey("Userpoint"), "120");
    // Nested arrays and non-ASCII text survive the round trip.
    EXPECT_EQ((*again.objectForKey("myCart"))[0][1], "国考申论");
    EXPECT_FALSE(again.contains("UserFace"));
    // An absent key reads as 0, not as an error.
    EXPECT_EQ(again.integerForKey("missing"), 0);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "preferences.json");  // no temp file left behind
}

TEST(Preferences, CorruptFileIsKeptAsideNotLost) {
    qltest::TempDir dir;
    auto file = dir.path() / "preferences.json";
    // Three kinds of damage: JSON cut off inside a string, valid JSON that is an array rather than
    // an object, and NUL bytes that are not JSON at all.
    for (const std::string& bad : std::vector<std::string>{"{\"userid\": \"kao", "[1,2]", std::string("\0\0\0", 3)}) {
        // Each pass overwrites the same name; the previous pass's aside copy was removed, so
        // exactly one aside file is expected per pass.
        std::ofstream(file, std::ios::binary) << bad;
        Preferences prefs(file);
        EXPECT_FALSE(prefs.contains("userid"));
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with("preferences.json.corrupt-")) {
                ++aside;
                std::ifstream in(entry.path(), std::ios::binary);
                std::string kept((std::istreambuf_iterator<char>(in)), {});
                // The aside copy holds the damaged bytes unchanged, so nothing of the file is
                // lost.
                EXPECT_EQ(kept, bad);
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_EQ(aside, 1);
    }
}

TEST(Preferences, OnlyARegularFileIsRead) {
    // A link to another file, a FIFO (which would hold up the start) or a folder in place of the
    // file: set aside like a damaged file, and the store starts empty.
    qltest::TempDir dir;
    const auto file = dir.path() / "preferences.json";
    const auto other = dir.path() / "elsewhere.json";
    std::ofstream(other) << R"({"userid": "kaoshi2026"})";
    const std::vector<std::pair<std::string, std::function<void()>>> impostors = {
        {"symlink", [&] { std::filesystem::create_symlink(other, file); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(file); }},
    };
    for (const auto& [what, make] : impostors) {
        SCOPED_TRACE(what);
        make();
        Preferences prefs(file);
        EXPECT_FALSE(prefs.contains("userid"));
        // symlink_status does not follow links, so this checks that the impostor itself, whether
        // link, FIFO or folder, was moved away from the name.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (!entry.path().filename().string().starts_with("preferences.json.corrupt-")) continue;
            ++aside;
            // remove_all, because the folder impostor is set aside as a directory.
            std::filesystem::remove_all(entry.path());
        }
        EXPECT_EQ(aside, 1);
    }
    EXPECT_EQ(Preferences(other).stringForKey("userid"), "kaoshi2026");  // the link's target is untouched
}

TEST(LoginState, ResetRemovesAccountAndCartButKeepsFavourites) {
    qltest::TempDir dir;
    auto& prefs = Preferences::standard();
    // The shared store is redirected to a temporary file, so the test neither reads nor changes
    // any other preferences.
    prefs.open(dir.path() / "p.json");
    for (const char* key : {"userid", "username", "True_userid", "Userpoint", "UserFace", "myFav", "myCart"})
        prefs.setObject(key, "x");
    prefs.setObject("wifi", "ONLYWIFIISOFF");
    prefs.setObject("returncode", "0");
    // With every account key set, isLoggedIn reports true before the reset.
    EXPECT_TRUE(LoginState::isLoggedIn());
    LoginState::reset();
    EXPECT_FALSE(LoginState::isLoggedIn());
    Preferences reread(dir.path() / "p.json");  // flushed
    EXPECT_FALSE(reread.contains("myCart"));
    EXPECT_FALSE(reread.contains("True_userid"));
    // Favourites are kept without a login: a login that ends (or a logged-out tap on buy) keeps them.
    EXPECT_EQ(reread.stringForKey("myFav"), "x");
    // Settings outside the account, the network preference and returncode, survive the reset.
    EXPECT_EQ(reread.stringForKey("wifi"), "ONLYWIFIISOFF");
    EXPECT_EQ(reread.stringForKey("returncode"), "0");
    // Opening an empty path leaves the shared store no longer pointing into the temporary folder,
    // which is removed when dir goes out of scope.
    prefs.open({});
}

TEST(Base64, DecodesStrictlyAndRoundTripsEveryByte) {
    struct Case {
        std::string_view text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}, {"+/+/", "\xfb\xff\xbf"},
        // malformed: empty, length, padding in the middle or alone, characters outside the alphabet
        {"", std::nullopt}, {"Zm9", std::nullopt}, {"Zm=v", std::nullopt}, {"Z===", std::nullopt},
        {"====", std::nullopt}, {"Zm9v\n", std::nullopt}, {"Zm 9", std::nullopt}, {"Zm9-", std::nullopt},
        {"Zg==Zg==", std::nullopt}, {"Zm\x80v", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;

    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Every byte value 0..255 must survive an encode and decode round trip, over lengths that give
    // each remainder mod 3 (1, 2, 0, 1, 1), so each padding form is produced.
    for (size_t n : {1, 2, 3, 100, 256}) EXPECT_EQ(base64Decode(base64Encode(all.substr(0, n))), all.substr(0, n)) << n;

    // Into a buffer: the bytes written, and nothing when they would not fit.
    unsigned char buffer[3];
    // Four characters decode to exactly three bytes, filling the buffer.
    EXPECT_EQ(base64DecodeInto("Zm9v", buffer), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "foo");
    // Eight characters with padding decode to four bytes, one more than the buffer holds, so the
    // call writes nothing and returns nullopt.
    EXPECT_EQ(base64DecodeInto("Zm9vYg==", buffer), std::nullopt);
}
