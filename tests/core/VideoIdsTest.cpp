// Reading the video platform's ids out of lesson addresses, every layout and the ways an address
// can fall short, and the file address made from them.

#include "TestSupport.h"
#include "courses/VideoIds.h"
#include "platform/AppConfig.h"

#include <gtest/gtest.h>

using ql::AddressRule;
using ql::VideoIds;

namespace {

const std::string U = "UID0000000000001";                  // 16 characters
const std::string V = "VID0000000000001";                  // 16
const std::string W = "VIDLONG0000000000000000000000001";  // 32

}  // namespace

TEST(VideoIds, EveryLayoutAndEveryWayToFallShort) {
    struct Case {
        const char* what;
        std::string url;
        AddressRule rule;
        std::optional<VideoIds> ids;
    };
    const std::string v = "http://v.qinglanwx.cn/player/flashplayer?";  // 41 characters
    const std::string www = "http://www.qinglanwx.cn/player/flashplayer?";  // 43
    const std::string m = "http://m.qinglanwx.cn/play/index.php?type=mp4hd&";  // 48
    const auto my = AddressRule::MyCourse, open = AddressRule::OpenCourse;
    const std::vector<Case> cases = {
        {"videoID at 41, &autoStart at 82: 16-character video id", v + "videoID=" + U + "_" + V + "&autoStart=true", my, VideoIds{U, V}},
        {"videoID at 41, no &autoStart at 82: 32 characters", v + "videoID=" + U + "_" + W + "&autoStart=false", my, VideoIds{U, W}},
        {"videoID at 41 ending right after the 32 characters", v + "videoID=" + U + "_" + W, my, VideoIds{U, W}},
        {"videoID at 41 and the open rule", v + "videoID=" + U + "_" + V + "&autoStart=true", open, VideoIds{U, V}},
        {"videoID at 43", www + "videoID=" + U + "_" + V + "&autoStart=true", my, VideoIds{U, V}},
        {"vid at 41", v + "vid=" + V + "&userid=" + U, my, VideoIds{U, V}},
        {"vid at 48", m + "vid=" + V + "&userid=" + U, my, VideoIds{U, V}},
        {"open lesson, vid at 41 with &autoStart at 101", v + "vid=" + W + "&userid=" + U + "&autoStart=true", open, VideoIds{U, W}},
        {"the same address by the bought-lesson rule", v + "vid=" + W + "&userid=" + U + "&autoStart=true", my, std::nullopt},
        {"open lesson, vid at 41 without &autoStart", v + "vid=" + V + "&userid=" + U, open, VideoIds{U, V}},
        // "videoID" at 41 also reads as "vid" at 41: the first layout decides, even when its ids
        // are cut short, and the address does not fall through to a wrong reading.
        {"videoID at 41, cut inside the video id", v + "videoID=" + U + "_" + V.substr(0, 10), my, std::nullopt},
        {"videoID at 41, 16-character id but no &autoStart and short", v + "videoID=" + U + "_" + V, my, std::nullopt},
        {"a 40-character address", v.substr(0, 40), my, std::nullopt},
        {"vid at 41 in a 67-character address", (v + "vid=" + V + "&userid=" + U).substr(0, 67), my, std::nullopt},
        {"vid at 41, user id cut short", (v + "vid=" + V + "&userid=" + U).substr(0, 80), my, std::nullopt},
        {"ids with other characters", v + "vid=" + V + "&userid=../../etc/pass", my, std::nullopt},
        {"no marker at all", "http://www.qinglanwx.cn/", my, std::nullopt},
        {"empty", "", open, std::nullopt},
        // Positions count characters: two Chinese characters stand where two letters stood.
        {"characters, not bytes", "http://v.青岚nglanwx.cn/player/flashplayer?vid=" + V + "&userid=" + U, my, VideoIds{U, V}},
        // Only the shortest form of a character is one: the rest are stray bytes, which no id
        // holds and which move what follows as bytes do.
        {"an overlong U", v + "vid=" + V + "&userid=\xC1\x95" + U.substr(1), my, std::nullopt},
        {"an overlong 1", v + "vid=" + V + "&userid=" + U.substr(0, 15) + "\xC0\xB1", my, std::nullopt},
        {"surrogates", "http://v.\xED\xA0\x80\xED\xBF\xBFnglanwx.cn/player/flashplayer?vid=" + V + "&userid=" + U, my,
         std::nullopt},
        {"past U+10FFFF", "http://v.\xF4\x90\x80\x80\xF7\xBF\xBF\xBFnglanwx.cn/player/flashplayer?vid=" + V + "&userid=" + U,
         my, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ql::videoIdsOf(c.url, c.rule), c.ids) << c.url;
    }
}

TEST(VideoIds, FileAddressOnTheVideoHost) {
    const ql::AppConfig saved = ql::AppConfig::current();
    ql::AppConfig config = saved;
    config.hosts.video = "127.0.0.1:8705";
    ql::AppConfig::setCurrent(config);
    EXPECT_EQ(ql::lessonFileAddress(VideoIds{U, V}), "http://127.0.0.1:8705/file/" + U + "/" + V + ".mp4");
    EXPECT_EQ(ql::lessonFileAddress(std::nullopt), "http://127.0.0.1:8705/file//.mp4");
    EXPECT_EQ(ql::lessonFileAddress(VideoIds{"../x", V}), "http://127.0.0.1:8705/file//.mp4");
    ql::AppConfig::setCurrent(saved);
}

TEST(VideoIds, ToolPrintsTheIdsOrSaysThereAreNone) {
    const std::string url = "http://v.qinglanwx.cn/player/flashplayer?vid=" + W + "&userid=" + U + "&autoStart=true";
    auto open = qltest::runProgram({QINGLAN_TOOL_BIN, "videoid", "--open", url});
    EXPECT_EQ(open.status, 0);
    EXPECT_EQ(open.out, U + " " + W + "\n");
    auto none = qltest::runProgram({QINGLAN_TOOL_BIN, "videoid", url});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "qinglan-tool: no video id in this address\n");
    EXPECT_EQ(qltest::runProgram({QINGLAN_TOOL_BIN, "videoid"}).status, 2);
}
