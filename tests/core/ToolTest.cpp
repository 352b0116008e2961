// qinglan-tool as a user runs it.

#include "ServiceControl.h"
#include "TestSupport.h"
#include "protocol/Envelope.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using qltest::runProgram;

// Seal and open run as separate processes, so the test checks only stdout, stderr and exit status.
TEST(Tool, SealAndOpen) {
    auto sealed = runProgram({QINGLAN_TOOL_BIN, "seal", "keyword=申论"});
    ASSERT_EQ(sealed.status, 0);
    // Only the first output line is the sealed text; the rest of seal's output is cut off before
    // deciphering it with the library.
    auto p = sealed.out.substr(0, sealed.out.find('\n'));
    // Seal percent-encodes the value's UTF-8 bytes before enciphering, so the two characters come
    // back as six escaped bytes.
    EXPECT_EQ(ql::Envelope::TripleDES(p, ql::Envelope::kDecrypt), "keyword=%E7%94%B3%E8%AE%BA");

    auto raw = runProgram({QINGLAN_TOOL_BIN, "seal", "--raw", "{\"t\":\"%C4%E3\"}"});
    // The second argument to runProgram feeds the --raw sealed text on stdin. The expected output
    // shows open turning the escaped bytes into UTF-8 text followed by a newline.
    auto opened = runProgram({QINGLAN_TOOL_BIN, "open"}, raw.out);
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.out, "{\"t\":\"你\"}\n");

    // Text that is not a sealed answer is a runtime failure, with status 1 and a message, distinct
    // from the usage status 2 tested below.
    auto bad = runProgram({QINGLAN_TOOL_BIN, "open", "not an answer"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.empty());
}

// Status 2 covers a missing or unknown subcommand, an unknown option, missing arguments, and
// option combinations the tool refuses.
TEST(Tool, BadArgumentsExitWithTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"seal"}, {"seal", "--nope", "x"}, {"call", "consult.php"},
             {"call", "--host", "video", "consult.php", "typeid=1"}, {"time", "since"}, {"time", "pub", "x1"},
             {"news"}, {"news", "online"}, {"news", "offline", "--nope"}, {"news", "article"},
             {"news", "offline", "--typeid", "189"}}) {
        std::vector<std::string> argv = {QINGLAN_TOOL_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = runProgram(argv);
        // The streamed subcommand names the failing case in the report; an empty list prints
        // "(none)".
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    // --help succeeds on every subcommand rather than counting as a usage error.
    for (const char* command : {"seal", "open", "call", "time", "news"})
        EXPECT_EQ(runProgram({QINGLAN_TOOL_BIN, command, "--help"}).status, 0) << command;
}

TEST(Tool, CallPrintsEachCallbackAsAJsonLine) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    qltest::TempDir data;
    auto config = service.config().toJson();
    // Points dataDir at a fresh temporary folder so runs share no stored data with other tests.
    config["dataDir"] = data.path().string();
    auto configFile = data.path() / "client.json";
    std::ofstream(configFile) << config.dump();

    // call prints one JSON object per callback; typeid=189 yields getJson, then getArray of
    // NewsItem records.
    auto r = runProgram({QINGLAN_TOOL_BIN, "call", "--config", configFile.string(), "consult.php", "typeid=189"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> callbacks;
    for (std::string line; std::getline(lines, line);) callbacks.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0]["callback"], "getJson");
    EXPECT_EQ(callbacks[1]["callback"], "getArray");
    ASSERT_FALSE(callbacks[1]["records"].empty());
    EXPECT_EQ(callbacks[1]["records"][0]["class"], "NewsItem");
    EXPECT_TRUE(callbacks[1]["records"][0]["classTitle"].is_string());

    // --identify guokao makes the list arrive through the tagged callback getArrayGuokao.
    auto tagged = runProgram({QINGLAN_TOOL_BIN, "call", "--config", configFile.string(), "--identify", "guokao",
                              "consult.php", "typeid=189"});
    EXPECT_NE(tagged.out.find("\"callback\":\"getArrayGuokao\""), std::string::npos);

    // With the service stopped, call exits 1 but still reports the failure on stdout as
    // getDidFailWithError.
    service.stop();
    auto down = runProgram({QINGLAN_TOOL_BIN, "call", "--config", configFile.string(), "headline.php", "typeid=2000"});
    EXPECT_EQ(down.status, 1);
    EXPECT_NE(down.out.find("getDidFailWithError"), std::string::npos);
}

// The offline download without the app: progress as the status bar shows it, then the totals; a
// run in which an article failed says so and exits with 1.
TEST(Tool, NewsOfflineFetchesAheadAndCountsWhatItStored) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    const std::string main = service.config().hosts.main;
    // A page size of 20 fixes the article counts behind the totals checked below.
    qltest::controlPost(main, "/control/news", {{"pageSize", 20}});
    qltest::TempDir data;
    auto config = service.config().toJson();
    config["dataDir"] = data.path().string();
    auto configFile = data.path() / "client.json";
    std::ofstream(configFile) << config.dump();
    auto lines = [](const std::string& out) {
        std::vector<std::string> all;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    };

    auto whole = runProgram({QINGLAN_TOOL_BIN, "news", "offline", "--config", configFile.string()});
    EXPECT_EQ(whole.status, 0) << whole.err;
    auto shown = lines(whole.out);
    ASSERT_GE(shown.size(), 3u) << whole.out;
    EXPECT_EQ(shown.front(), "正在离线: 0%");
    // The line just before the totals is 99%, not 100%.
    EXPECT_EQ(shown[shown.size() - 2], "正在离线: 99%");
    // Three headlines, twenty articles in each of the four columns, twenty recommended.
    EXPECT_EQ(shown.back(), "离线完成：已保存 103 篇");

    // The article endpoint answers 500 once, so exactly one of the 103 articles fails: 102 saved,
    // 1 failed, exit status 1.
    qltest::controlPost(main, "/control/faults", {{"host", "content"}, {"path", "/API/qlmobile/consult_article.php"},
                                                   {"status500", true}, {"once", true}});
    auto failed = runProgram({QINGLAN_TOOL_BIN, "news", "offline", "--config", configFile.string()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(lines(failed.out).back(), "离线完成：已保存 102 篇，1 篇失败");

    // An article as the article view gets it: fresh while the service answers; what the run stored
    // once it is gone; nothing for one never fetched.
    auto article = [&](const char* id) {
        // Uses the same config, so a read can fall back to what the offline runs stored.
        return runProgram({QINGLAN_TOOL_BIN, "news", "article", id, "--typeid", "189", "--config", configFile.string()});
    };
    auto fresh = article("31001");
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    ASSERT_GE(lines(fresh.out).size(), 4u) << fresh.out;
    EXPECT_EQ(lines(fresh.out)[0], "fresh");
    // The title is kept to compare against the stored copy once the service is down.
    const std::string title = lines(fresh.out)[1];
    EXPECT_FALSE(title.empty());

    service.stop();
    auto stored = article("31001");
    EXPECT_EQ(stored.status, 0) << stored.err;
    ASSERT_GE(lines(stored.out).size(), 4u) << stored.out;
    EXPECT_TRUE(lines(stored.out)[0].starts_with("stored · 离线内容 · 更新于 ")) << lines(stored.out)[0];
    EXPECT_EQ(lines(stored.out)[1], title);
    // 99999 was never fetched, so there is no stored copy: status 1 and no output.
    auto missing = article("99999");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.empty());
}
