/*
 * Tests ColumnFiles, which keeps the subscribed and other column lists as two plist files in the
 * documents folder of the current AppConfig. ensure brings back the shipped pair together when
 * either file is missing or damaged, and keeps a damaged file aside under a ".corrupt-" name.
 * read, write, format and parse each handle one list. The fixture points the data folder at a
 * temporary directory for the lifetime of each test.
 */
#include "TestSupport.h"
#include "news/ColumnFiles.h"
#include "platform/AppConfig.h"
#include "platform/FileUtil.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace ql;

namespace {

// A data folder of its own for the test's lifetime.
class ColumnFilesTest : public ::testing::Test {
protected:
    // Set before any ColumnFiles call, because the file paths come from the current config; the
    // destructor puts back a default config.
    ColumnFilesTest() {
        AppConfig config;
        config.dataDir = dir.path().string();
        AppConfig::setCurrent(config);
    }
    ~ColumnFilesTest() override { AppConfig::setCurrent({}); }

    qltest::TempDir dir;
};

// Reads the bytes unchanged, so that a file set aside can be compared byte for byte with what was
// there before.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST_F(ColumnFilesTest, PairIsRestoredTogetherAndRoundTrips) {
    // With no files yet, ensure writes the shipped pair. The test pins only the first five
    // subscribed names and that the others list is not empty.
    ColumnFiles::ensure();
    auto subscribed = ColumnFiles::read(ColumnFiles::kSubscribed);
    auto others = ColumnFiles::read(ColumnFiles::kOthers);
    ASSERT_GE(subscribed.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(subscribed.begin(), subscribed.begin() + 5),
              (std::vector<std::string>{"头条", "国考", "行测", "申论", "面试"}));
    EXPECT_FALSE(others.empty());

    // The user's order stays while both files are there; one missing brings back both defaults.
    ASSERT_TRUE(ColumnFiles::write(ColumnFiles::kSubscribed, {"头条", "国考", "行测", "申论", "面试", "四川"}));
    ColumnFiles::ensure();
    EXPECT_EQ(ColumnFiles::read(ColumnFiles::kSubscribed).back(), "四川");
    // Removing only the others file makes the next ensure replace both, so the edited subscribed
    // list returns to the shipped one too.
    std::filesystem::remove(paths::documents() / ColumnFiles::kOthers);
    ColumnFiles::ensure();
    EXPECT_EQ(ColumnFiles::read(ColumnFiles::kSubscribed), subscribed);
    EXPECT_EQ(ColumnFiles::read(ColumnFiles::kOthers), others);

    // Entity text, markup characters, an empty name and a line break must all survive format then
    // parse unchanged, so an existing "&amp;" must not read back as "&".
    const std::vector<std::string> odd = {"A&B", "<新>", "", "&amp;", "&lt;&gt;", "&&;", "\r\n"};
    EXPECT_EQ(ColumnFiles::parse(ColumnFiles::format(odd)), odd);
    // parse gives an empty optional for text that is not a list, which is distinct from an empty
    // list.
    EXPECT_FALSE(ColumnFiles::parse("not a plist"));
}

TEST(ColumnFiles, ParsingTakesNoStackForLongTexts) {
    // One text, or one run of white space in an empty element, around and well past the length
    // at which a backtracking reader ran out of stack.
    for (size_t n : {26'000u, 26'194u, 26'195u, 27'000u, 200'000u}) {
        SCOPED_TRACE(n);
        const std::string name(n, 'A');
        EXPECT_EQ(ColumnFiles::parse("<array><string>" + name + "</string><string>头条</string></array>"),
                  (std::vector<std::string>{name, "头条"}));
        // A self-closing string element with a long run of spaces before "/>" reads as an empty
        // name.
        EXPECT_EQ(ColumnFiles::parse("<array><string" + std::string(n, ' ') + "/><string>头条</string></array>"),
                  (std::vector<std::string>{"", "头条"}));
        // An unclosed string element gives an engaged empty list rather than a failure, at every
        // length tried.
        EXPECT_EQ(ColumnFiles::parse("<array><string>" + name + "</array>"), std::vector<std::string>{});
    }
}

TEST_F(ColumnFilesTest, DamagedFileIsKeptAsideAndTheShippedPairReturns) {
    ColumnFiles::ensure();
    const auto shipped = ColumnFiles::read(ColumnFiles::kSubscribed);
    const auto shippedOthers = ColumnFiles::read(ColumnFiles::kOthers);
    const auto docs = paths::documents();
    // Each damage is applied to one file at a time. Both files are first rewritten with user
    // lists, so a return of the shipped lists is visible.
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>> damages = {
        // 50 000 characters in one name: 150 kB, far more than the app ever writes.
        {"too large", [](const auto& file) {
             std::string name;
             for (int i = 0; i < 50'000; ++i) name += "青";
             // Each 青 is three bytes in UTF-8, so this file is about 150 000 bytes.
             std::ofstream(file) << ColumnFiles::format({"头条", name});
         }},
        {"no array", [](const auto& file) { std::ofstream(file) << "<plist><string>头条</string></plist>"; }},
        {"a FIFO", [](const auto& file) { std::filesystem::remove(file); ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const char* damaged : {ColumnFiles::kSubscribed, ColumnFiles::kOthers}) {
        for (const auto& [what, damage] : damages) {
            SCOPED_TRACE(std::string(damaged) + ": " + what);
            ASSERT_TRUE(ColumnFiles::write(ColumnFiles::kSubscribed, {"头条", "国考", "行测", "申论", "面试", "四川"}));
            ASSERT_TRUE(ColumnFiles::write(ColumnFiles::kOthers, {"北京"}));
            damage(docs / damaged);
            // A FIFO is not a regular file, so there is no earlier content to compare with the
            // copy set aside.
            const bool regular = std::filesystem::is_regular_file(docs / damaged);
            const std::string before = regular ? fileText(docs / damaged) : std::string();

            ColumnFiles::ensure();
            EXPECT_EQ(ColumnFiles::read(ColumnFiles::kSubscribed), shipped);  // the pair, together
            EXPECT_EQ(ColumnFiles::read(ColumnFiles::kOthers), shippedOthers);
            // Exactly one ".corrupt-" file must appear for each damage. Each one is removed, so
            // the next iteration counts from zero.
            int aside = 0;
            for (const auto& entry : std::filesystem::directory_iterator(docs)) {
                if (!entry.path().filename().string().starts_with(std::string(damaged) + ".corrupt-")) continue;
                ++aside;
                if (regular) {
                    EXPECT_EQ(fileText(entry.path()), before);
                }
                std::filesystem::remove(entry.path());
            }
            EXPECT_EQ(aside, 1);
        }
    }
    // The writer keeps to what the reader takes.
    EXPECT_FALSE(ColumnFiles::write(ColumnFiles::kOthers, {std::string(ColumnFiles::kMaxFileBytes, 'A')}));
    EXPECT_EQ(ColumnFiles::read(ColumnFiles::kOthers), shippedOthers);
}
