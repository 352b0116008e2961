/*
 * Tests ColumnEditor, which holds two name lists and whose move reports the column files that must
 * be rewritten. The table cases fix the drop rules: exchanges within a section, clamping past the
 * end, and keeping 头条 and the fixed names in place. The last test writes the lists through
 * ColumnFiles and loads them again after each move and save.
 */
#include "TestSupport.h"
#include "news/ColumnEditor.h"
#include "news/ColumnFiles.h"
#include "platform/AppConfig.h"

#include <gtest/gtest.h>

using namespace ql;
using Names = std::vector<std::string>;
using Files = std::vector<std::string>;

namespace {

// In kM1 the first five names are the ones the second test shows cannot move, so here only 时政 and
// 北京 can be dragged within the first section.
const Names kM1 = {"头条", "国考", "行测", "申论", "面试", "时政", "北京"};
const Names kM2 = {"天津", "上海", "重庆"};
const char* kSub = ColumnFiles::kSubscribed;
const char* kOth = ColumnFiles::kOthers;

// Turns the returned file-name pointers into strings so that EXPECT_EQ compares text rather than
// pointer values.
Files names(const std::vector<const char*>& files) { return Files(files.begin(), files.end()); }

}  // namespace

TEST(ColumnEditor, MovesLandAndRewriteTheirFiles) {
    struct Case {
        const char* what;
        // A place is {section, row}: section 0 is the first list given to the constructor and
        // section 1 the second, so {1, 3} is one past the three names of kM2.
        ColumnEditor::Place from, to;
        Names m1, m2;
        Files written;
    };
    // In the first case row 6 (北京) dropped on row 5 exchanges with 时政 rather than shifting rows,
    // and only the subscribed file is written. A move across sections writes both files. Any
    // refused move writes none and leaves both lists as they were.
    const std::vector<Case> cases = {
        {"exchange within the subscribed", {0, 6}, {0, 5},
         {"头条", "国考", "行测", "申论", "面试", "北京", "时政"}, kM2, {kSub}},
        {"exchange, not shift, within the others", {1, 2}, {1, 0},
         kM1, {"重庆", "上海", "天津"}, {kOth}},
        {"a drop above 头条 lands below it", {1, 0}, {0, 0},
         {"头条", "天津", "国考", "行测", "申论", "面试", "时政", "北京"}, {"上海", "重庆"}, {kSub, kOth}},
        {"unsubscribe to the end", {0, 5}, {1, 3},
         {"头条", "国考", "行测", "申论", "面试", "北京"}, {"天津", "上海", "重庆", "时政"}, {kSub, kOth}},
        {"a drop past the end lands at the end", {1, 0}, {0, 40},
         {"头条", "国考", "行测", "申论", "面试", "时政", "北京", "天津"}, {"上海", "重庆"}, {kSub, kOth}},
        {"within a section, past the end is the last row", {1, 0}, {1, 9},
         kM1, {"重庆", "上海", "天津"}, {kOth}},
        {"exchange with 头条 is kept off row 0", {0, 6}, {0, 0},
         {"头条", "北京", "行测", "申论", "面试", "时政", "国考"}, kM2, {kSub}},
        {"a fixed row does not move", {0, 1}, {1, 0}, kM1, kM2, {}},
        {"头条 does not move", {0, 0}, {0, 3}, kM1, kM2, {}},
        {"a drop on its own place", {0, 6}, {0, 6}, kM1, kM2, {}},
        {"a row outside the lists", {1, 3}, {0, 2}, kM1, kM2, {}},
    };
    for (const auto& c : cases) {
        // A fresh editor for each case, since move changes its lists in place.
        ColumnEditor editor(kM1, kM2);
        EXPECT_EQ(names(editor.move(c.from, c.to)), c.written) << c.what;
        EXPECT_EQ(editor.m1(), c.m1) << c.what;
        EXPECT_EQ(editor.m2(), c.m2) << c.what;
    }
}

TEST(ColumnEditor, OnlyUnfixedSubscribedRowsAndAllOthersMove) {
    ColumnEditor editor({"头条", "国考", "行测", "申论", "面试", "时政"}, {"天津", "面试"});
    std::vector<bool> movable;
    for (int row = 0; row < 6; ++row) movable.push_back(editor.canMove({0, row}));
    EXPECT_EQ(movable, (std::vector<bool>{false, false, false, false, false, true}));
    // An unsubscribed fixed name may come back, and stays put once it is subscribed again.
    EXPECT_TRUE(editor.canMove({1, 1}));
    // Row 6 is one past the last of the six subscribed rows, so 面试 lands at the end, where canMove
    // then refuses it.
    editor.move({1, 1}, {0, 6});
    EXPECT_EQ(editor.m1().back(), "面试");
    EXPECT_FALSE(editor.canMove({0, 6}));
}

TEST(ColumnEditor, OutAndBackInWritesBothFilesTwice) {
    qltest::TempDir dir;
    AppConfig config;
    config.dataDir = dir.path().string();
    // ColumnFiles finds its folder through the current config, so this is set before ensure and
    // reset to a default at the end.
    AppConfig::setCurrent(config);

    ColumnFiles::ensure();
    ASSERT_TRUE(ColumnFiles::write(kSub, kM1));
    ASSERT_TRUE(ColumnFiles::write(kOth, kM2));
    ColumnEditor editor = ColumnEditor::load();
    ASSERT_EQ(editor.m1(), kM1);

    // Moving 时政 from row 5 to row 0 of the others puts it first there, as the read after save
    // shows.
    auto out = editor.move({0, 5}, {1, 0});
    EXPECT_EQ(names(out), (Files{kSub, kOth}));
    EXPECT_TRUE(editor.save(out));
    EXPECT_EQ(ColumnFiles::read(kOth), (Names{"时政", "天津", "上海", "重庆"}));

    // Dropped on row 1 of the subscribed list, it lands just below 头条 rather than back at its old
    // row 5.
    auto back = editor.move({1, 0}, {0, 1});
    EXPECT_EQ(names(back), (Files{kSub, kOth}));
    EXPECT_TRUE(editor.save(back));
    // What a restart reads is the order last written.
    ColumnEditor reread = ColumnEditor::load();
    EXPECT_EQ(reread.m1(), (Names{"头条", "时政", "国考", "行测", "申论", "面试", "北京"}));
    EXPECT_EQ(reread.m2(), kM2);
    AppConfig::setCurrent({});
}
