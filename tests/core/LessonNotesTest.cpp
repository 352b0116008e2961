// Lesson notes in a real database: kept with their lesson and playing time, in lesson and time
// order, through a logout and a restart, and printed by `qinglan-tool notes export`.

#include "ClientTest.h"
#include "account/Account.h"
#include "database/LocalDatabase.h"
#include "platform/RunLoop.h"
#include "study/LessonNotes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ql;

namespace {

// Each test starts with the demo account logged in on top of the client setup.
class LessonNotesTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        logInDemoAccount();
    }
    // Each note becomes "time text + space + note", the form the order check below compares.
    static std::vector<std::string> textsOf(const std::vector<LessonNote>& notes) {
        std::vector<std::string> texts;
        for (const auto& n : notes) texts.push_back(LessonNotes::timeText(n.position) + " " + n.text);
        return texts;
    }
};

}  // namespace

TEST_F(LessonNotesTest, KeptByLessonAndTimeThroughLogoutAndRestartAndExported) {
    auto& notes = LessonNotes::shared();
    int heard = 0;
    auto token = notes.listen([&] { ++heard; });
    // The leading spaces and the trailing tab are trimmed, and 125.6 s is shown later as 02:05,
    // with the fraction dropped.
    const auto first = notes.add(10001, 1000102, "言语理解：逻辑填空的语境分析", 125.6, "  转折后是重点\t");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "转折后是重点");
    ASSERT_TRUE(notes.add(10001, 1000101, "开班导学：国考笔试全景与学习方法", 3725, "先做资料分析"));
    ASSERT_TRUE(notes.add(10001, 1000102, "言语理解：逻辑填空的语境分析", 30, "语境分析三步"));
    ASSERT_TRUE(notes.add(30001, 3000101, "课程导学与考情分析", 10, "别的课程"));
    // Each kept note is heard once by the listener: four notes, four calls.
    EXPECT_EQ(heard, 4);
    EXPECT_FALSE(notes.add(10001, 1000101, "开班导学", 5, " \n ")) << "a blank note is not kept";
    // A 600-character note is cut to kMaxLength, which the expected list shows is 500.
    EXPECT_EQ(notes.add(10001, 1000101, "开班导学", 5, std::string(600, 'x'))->text.size(), LessonNotes::kMaxLength);

    // Within course 10001 the notes run in lesson order (1000101 before 1000102) and then by time;
    // 3725 s is 1:02:05, so hours are shown only when there are any.
    const std::vector<std::string> expected = {"00:05 " + std::string(500, 'x'), "1:02:05 先做资料分析",
                                               "00:30 语境分析三步", "02:05 转折后是重点"};
    EXPECT_EQ(textsOf(notes.ofCourse(10001)), expected);

    // The user's own work: a logout and a restart keep every note.
    Account::logout();
    EXPECT_TRUE(notes.ofCourse(10001).empty()) << "nobody is logged in";
    logInDemoAccount();
    // Closing the shared database makes the next read reopen it, standing in for a restart of the
    // app.
    LocalDatabase::closeSharedDatabase();
    EXPECT_EQ(textsOf(notes.ofCourse(10001)), expected);

    // Another user sees none of them.
    Preferences::standard().setObject("True_userid", "20262");
    EXPECT_TRUE(notes.ofCourse(10001).empty());
    // The note is stored under the new user 20262 and appears only in the export of every user.
    ASSERT_TRUE(notes.add(10012, 1001201, "面试导学：结构化面试是什么", 61, "小李的笔记"));

    LocalDatabase::closeSharedDatabase();
    qltest::TempDir dir;
    const auto configFile = dir.path() / "client.json";
    // The tool gets the service's config, so it reads the same database as the test.
    std::ofstream(configFile) << service.config().toJson().dump();
    // --user 20261 prints that user's notes only, one per line as title, time and text separated
    // by tabs, in lesson and time order.
    auto mine = qltest::runProgram({QINGLAN_TOOL_BIN, "notes", "export", "--user", "20261", "--config", configFile.string()});
    EXPECT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(mine.out,
              "开班导学\t00:05\t" + std::string(500, 'x') +
                  "\n"
                  "开班导学：国考笔试全景与学习方法\t1:02:05\t先做资料分析\n"
                  "言语理解：逻辑填空的语境分析\t00:30\t语境分析三步\n"
                  "言语理解：逻辑填空的语境分析\t02:05\t转折后是重点\n"
                  "课程导学与考情分析\t00:10\t别的课程\n");
    auto all = qltest::runProgram({QINGLAN_TOOL_BIN, "notes", "export", "--config", configFile.string()});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("小李的笔记"), std::string::npos);
    // "import" is not a command the tool takes, and it exits with status 2.
    EXPECT_EQ(qltest::runProgram({QINGLAN_TOOL_BIN, "notes", "import"}).status, 2);
}
