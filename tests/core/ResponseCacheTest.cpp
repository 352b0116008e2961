// The response cache: entry files, the serve rule, and the loader storing and serving answers
// against a local server that is stopped to make its host unreachable.

#include "LocalHttpServer.h"

#include "api/ResponseCache.h"
#include "api/ResponseDecoder.h"
#include "platform/Clock.h"
#include "platform/FileUtil.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace std::chrono_literals;
using ql::CacheEntry;
using ql::ResponseCache;
using Code = ql::HttpError::Code;

namespace {

// The fixture points the app's data folder at a fresh temporary directory for each test, so every
// cache path resolves inside it. The dir member is constructed before SetUp runs, so its path is
// ready to use there.
class ResponseCacheFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ql::AppConfig config;
        config.dataDir = dir.path().string();
        // setCurrent replaces a process-wide config that the cache paths are derived from.
        ql::AppConfig::setCurrent(config);
    }
    // Resetting to a default AppConfig keeps the removed temporary folder from leaking into later
    // tests.
    void TearDown() override { ql::AppConfig::setCurrent({}); }

    // The sample entry carries a header value that is not valid UTF-8 and a body holding NUL, CR
    // and LF bytes, so storage must keep arbitrary bytes rather than text.
    static CacheEntry sampleEntry(const std::string& url) {
        CacheEntry e;
        e.url = url;
        e.response.status = 200;
        e.response.mimeType = "image/png";
        e.response.headers = {{"Content-Type", "image/png"}, {"X-Raw", "\xff\xfe not UTF-8"}};
        // The explicit length makes the string take in bytes past the embedded NUL, where the
        // const char* constructor would stop.
        e.response.body = std::string("\x89PNG\0\r\n body", 13);
        e.response.url = url;
        return e;
    }

    qltest::TempDir dir;
};

TEST_F(ResponseCacheFiles, NamesAndPaths) {
    // FNV-1a reference values, printed "%x" (no leading zeros).
    EXPECT_EQ(ResponseCache::keyForRequest(""), "811c9dc5");
    EXPECT_EQ(ResponseCache::keyForRequest("a"), "e40c292c");
    EXPECT_EQ(ResponseCache::keyForRequest("foobar"), "bf9cf968");

    auto folder = dir.path() / "Library/Caches/RNCaching";
    // The folder does not exist yet; cachePathForKey creates it on first use, as the next checks
    // show.
    EXPECT_FALSE(std::filesystem::exists(folder));
    auto path = ResponseCache::cachePathForKey("abc");
    EXPECT_EQ(path, folder / "abc");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Keys that would climb out with ".." still land directly in the cache folder.
    EXPECT_EQ(ResponseCache::cachePathForKey("../../x").parent_path(), folder);
    EXPECT_EQ(ResponseCache::cachePathForKey("..").parent_path(), folder);

    // The whole URL text counts, host included.
    const std::string a = "http://127.0.0.1:8701/API/qlmobile/news.php?p=AB";
    const std::string b = "http://127.0.0.2:8701/API/qlmobile/news.php?p=AB";
    // A request's path is the cache folder plus the key of its full URL text.
    EXPECT_EQ(ResponseCache::cachePathForRequest(a), folder / ResponseCache::keyForRequest(a));
    EXPECT_NE(ResponseCache::cachePathForRequest(a), ResponseCache::cachePathForRequest(b));
    ASSERT_TRUE(ResponseCache::storeEntry(sampleEntry(a)));
    EXPECT_TRUE(ResponseCache::readStoredBody(ResponseCache::cachePathForRequest(a)));
    // b differs from a only in the host, yet it finds no stored body.
    EXPECT_FALSE(ResponseCache::readStoredBody(ResponseCache::cachePathForRequest(b)));

    // clear removes the entry, and the total falls to zero.
    ResponseCache::clear();
    EXPECT_FALSE(ResponseCache::readStoredBody(ResponseCache::cachePathForRequest(a)));
    EXPECT_EQ(ResponseCache::totalBytes(), 0u);
}

TEST_F(ResponseCacheFiles, SizeCountsEveryFileAndClearingLeavesOnlyWritesInProgress) {
    namespace fs = std::filesystem;
    EXPECT_EQ(ResponseCache::totalBytes(), 0u);  // no folder yet
    // cachePathForKey is used here only to get, and create, the folder.
    const fs::path folder = ResponseCache::cachePathForKey("a").parent_path();
    auto write = [](const fs::path& path, size_t bytes) { std::ofstream(path, std::ios::binary) << std::string(bytes, 'x'); };
    write(folder / "a", 3'000'000);
    fs::create_directories(folder / "sub");
    write(folder / "sub" / "b", 145'727);
    // Files in subfolders count too: 3 000 000 + 145 727 = 3 145 727.
    EXPECT_EQ(ResponseCache::totalBytes(), 3'145'727u);

    write(folder / "c.tmp-1-1", 10);  // being written now
    write(folder / "d.tmp-1-2", 20);  // left by a writer that died an hour ago
    // Backdated by an hour, so clear treats it as abandoned, while the freshly written c.tmp-1-1
    // is kept.
    fs::last_write_time(folder / "d.tmp-1-2", fs::file_time_type::clock::now() - std::chrono::hours(1));
    ResponseCache::clear();
    EXPECT_TRUE(fs::is_directory(folder));
    // Only the fresh temporary file's 10 bytes remain, and the folder itself is not removed.
    EXPECT_EQ(ResponseCache::totalBytes(), 10u);
    EXPECT_TRUE(fs::exists(folder / "c.tmp-1-1"));
}

TEST_F(ResponseCacheFiles, EntryRoundTripsAndDamageReadsAsNoEntry) {
    const std::string url = "http://127.0.0.1:8703/pic/1.png";
    auto entry = sampleEntry(url);
    // A redirect target is stored with the response and must come back on read.
    entry.redirectTarget = "http://127.0.0.1:8703/pic/2.png";
    ASSERT_TRUE(ResponseCache::storeEntry(entry));
    const auto path = ResponseCache::cachePathForRequest(url);

    auto read = ResponseCache::entryForRequest(url);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, url);
    EXPECT_EQ(read->redirectTarget, entry.redirectTarget);
    EXPECT_EQ(read->response.status, 200);
    EXPECT_EQ(read->response.mimeType, "image/png");
    EXPECT_EQ(read->response.body, entry.response.body);
    ASSERT_EQ(read->response.headers.size(), 2u);
    EXPECT_EQ(read->response.headers[0], entry.response.headers[0]);
    EXPECT_EQ(ResponseCache::readStoredBody(path), entry.response.body);
    EXPECT_LE(std::abs(read->storedAt - ql::Clock::now()), 5);  // dated when stored

    // The good file's bytes are the base from which each damaged variant below is built.
    const std::string good = *ql::readWholeFile(path);
    // flip toggles bit 0x20 of a single byte, a one-byte change that reading must still detect.
    auto flip = [&](size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x20);
        return s;
    };
    // Each variant is written under the entry's real name, and every one must read as no entry
    // from both readEntry and readStoredBody, whether lengths, meta data, body or checksum
    // disagree with the rest.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"truncated by one byte", good.substr(0, good.size() - 1)},
        {"cut in the meta data", good.substr(0, good.find('\n') + 10)},
        {"one byte longer", good + "x"},
        {"body byte changed", flip(good.size() - 1)},
        {"meta byte changed", flip(good.find('\n') + 3)},
        {"checksum changed", flip(8)},
        {"empty", ""},
        {"not an entry", "<html>hello</html>"},
        {"huge lengths", "QLRC1 00 18446744073709551615 2\n{}"},
    };
    for (const auto& [what, bytes] : damaged) {
        // Written atomically, so the reader only ever sees the whole variant.
        ASSERT_TRUE(ql::writeFileAtomically(path, bytes));
        EXPECT_FALSE(ResponseCache::readEntry(path)) << what;
        EXPECT_FALSE(ResponseCache::readStoredBody(path)) << what;
    }

    // A file that belongs to another URL with the same name is not this URL's entry.
    const std::string other = "http://127.0.0.1:8703/pic/3.png";
    // The same bytes copied under another URL's name: the URL stored inside differs, so
    // entryForRequest refuses them.
    ASSERT_TRUE(ql::writeFileAtomically(ResponseCache::cachePathForRequest(other), good));
    EXPECT_FALSE(ResponseCache::entryForRequest(other));
}

TEST_F(ResponseCacheFiles, OnlyRegularFilesOfAnAnswersSizeAreEntries) {
    const std::string url = "http://127.0.0.1:8703/pic/1.png";
    const auto path = ResponseCache::cachePathForRequest(url);
    auto entry = sampleEntry(url);

    // The largest answer accepted is stored and read back; one byte more is not stored at all.
    entry.response.body.assign(ql::kMaxAnswerBytes, 'b');
    ASSERT_TRUE(ResponseCache::storeEntry(entry));
    ASSERT_TRUE(ResponseCache::entryForRequest(url));
    // Kept as the target of the symlink impostor below.
    const std::string largest = *ql::readWholeFile(path);
    entry.response.body += 'b';
    EXPECT_FALSE(ResponseCache::storeEntry(entry));
    // The larger store failed, so the earlier file is removed by hand before checking that no
    // entry remains.
    std::filesystem::remove(path);
    EXPECT_FALSE(ResponseCache::entryForRequest(url));

    // What anyone may leave under the entry's name is no entry, and never blocks the reader: a
    // link (here to a good entry), a FIFO, a folder.
    const auto good = dir.path() / "good-entry";
    ASSERT_TRUE(ql::writeFileAtomically(good, largest));
    const std::vector<std::pair<std::string, std::function<void()>>> impostors = {
        {"symlink", [&] { std::filesystem::create_symlink(good, path); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(path); }},
    };
    for (const auto& [what, make] : impostors) {
        // Each impostor replaces the previous one; remove handles the link, the FIFO and the empty
        // folder alike.
        std::filesystem::remove(path);
        make();
        EXPECT_FALSE(ResponseCache::entryForRequest(url)) << what;
        EXPECT_FALSE(ResponseCache::readStoredBody(path)) << what;
    }
}

TEST_F(ResponseCacheFiles, ServeRule) {
    qltest::LocalHttpServer up;
    // A port with nothing listening stands in for an unreachable host.
    const std::string closed = std::to_string(qltest::closedPort());

    struct Case {
        std::string url, method;
        bool fromCache;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + closed + "/API/a.php", "GET", true},   // unreachable: serve stored
        {up.url("/API/a.php"), "GET", false},                         // reachable: always the network
        {"http://127.0.0.1:" + closed + "/API/a.php", "POST", false}, // other methods: the network
        {"http://localhost:" + closed + "/news", "GET", true},        // any host, the content host too
        {"https://127.0.0.1:" + closed + "/", "GET", false},          // not ours to serve
    };
    // Only plain http GETs to an unreachable host are served from the cache; the https URL is
    // refused even though its host is unreachable.
    for (const auto& c : cases) EXPECT_EQ(ResponseCache::shouldTryCache(c.url, c.method), c.fromCache) << c.method << " " << c.url;
}

using CachedLoad = qltest::LoopbackTest;

TEST_F(CachedLoad, StoresAnswersAndServesThemWhileTheHostIsUnreachable) {
    // /count answers with a rising counter, so successive loads can be told apart.
    const std::string mainUrl = server.url("/count?p=1");
    // The same server reached by the name localhost, so its entries are keyed separately from
    // 127.0.0.1.
    const std::string contentUrl = "http://localhost:" + std::to_string(server.port()) + "/hello";
    const std::string redirectUrl = server.url("/old");

    // Reachable: every load goes to the network and replaces the entry.
    EXPECT_EQ(load(request(mainUrl)).response.body, "answer 1");
    auto second = load(request(mainUrl));
    EXPECT_EQ(second.response.body, "answer 2");
    EXPECT_FALSE(second.fromCache);
    // The stored body is the second answer, so each network load replaced the entry.
    EXPECT_EQ(ResponseCache::readStoredBody(ResponseCache::cachePathForRequest(mainUrl)), "answer 2");

    ASSERT_FALSE(load(request(contentUrl)).error);
    EXPECT_TRUE(ResponseCache::entryForRequest(contentUrl));

    auto redirected = load(request(redirectUrl));
    EXPECT_EQ(redirected.response.body, "new body");
    EXPECT_EQ(redirected.response.url, server.url("/new"));
    auto redirectEntry = ResponseCache::entryForRequest(redirectUrl);
    ASSERT_TRUE(redirectEntry);
    EXPECT_EQ(redirectEntry->redirectTarget, server.url("/new"));
    // The entry for /old records the 302 status and its target, which is how a load served later
    // reaches /new's body.
    EXPECT_EQ(redirectEntry->response.status, 302);

    // Neither requests that opt out nor POSTs leave entries.
    ASSERT_FALSE(load(request(server.url("/hello"), false)).error);
    EXPECT_FALSE(ResponseCache::entryForRequest(server.url("/hello")));
    auto post = request(server.url("/echo"));
    post.method = "POST";
    ASSERT_FALSE(load(post).error);
    EXPECT_FALSE(ResponseCache::entryForRequest(server.url("/echo")));

    // Stopping the server makes its host unreachable, so the loads below go to the cache under the
    // serve rule.
    server.stop();

    auto stored = load(request(mainUrl));
    ASSERT_FALSE(stored.error) << stored.error->message;
    EXPECT_TRUE(stored.fromCache);
    EXPECT_EQ(stored.response.status, 200);
    EXPECT_EQ(stored.response.mimeType, "text/plain");
    // The served entry is the second stored answer, with its status and MIME type intact.
    EXPECT_EQ(stored.response.body, "answer 2");

    // The content host's answers are served as well: they are what the offline download fetched.
    auto content = load(request(contentUrl));
    ASSERT_FALSE(content.error) << content.error->message;
    EXPECT_TRUE(content.fromCache);

    auto viaRedirect = load(request(redirectUrl));
    ASSERT_FALSE(viaRedirect.error);
    EXPECT_TRUE(viaRedirect.fromCache);
    // The redirect is followed from cache too, giving /new's stored body.
    EXPECT_EQ(viaRedirect.response.body, "new body");

    struct Failing {
        std::string what;
        ql::HttpRequestOptions options;
    };
    auto unstoredPost = request(server.url("/echo"));
    unstoredPost.method = "POST";
    // Loads the cache cannot serve fail with CannotConnectToHost: a URL never fetched, a request
    // that opts out of the cache, and a POST.
    for (const auto& f : std::vector<Failing>{{"never fetched", request(server.url("/count?p=2"))},
                                              {"cache not used", request(mainUrl, false)},
                                              {"POST", unstoredPost}}) {
        auto r = load(f.options);
        ASSERT_TRUE(r.error) << f.what;
        EXPECT_EQ(r.error->code, Code::CannotConnectToHost) << f.what << ": " << r.error->message;
    }
}

TEST_F(CachedLoad, UnwritableCacheNeverFailsTheRequest) {
    // A plain file where the cache folder should be: no entry can be written.
    const auto folder = ql::paths::responseCache();
    std::filesystem::create_directories(folder.parent_path());
    // A plain file at the cache folder's path makes every entry write fail, yet the load must
    // still succeed with the network answer.
    std::ofstream(folder) << "in the way";
    auto r = load(request(server.url("/hello")));
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.response.body, R"({"ok":1})");
}

}  // namespace
