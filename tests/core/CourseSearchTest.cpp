/*
 * Tests how typed search text is classified and turned into request parameters. CourseSearch::of
 * trims spaces and treats exactly five ASCII or full-width digits as a course number. freeText
 * replaces & and = with full-width forms. CourseListPages builds each page's parameters as advance
 * is fed the server's next flag.
 */
#include "api/FreeText.h"
#include "mall/CourseListPages.h"
#include "mall/CourseSearch.h"

#include <gtest/gtest.h>

using namespace ql;

TEST(CourseSearch, FiveDigitsOpenACourseAnythingElseSearches) {
    using K = CourseSearch::Kind;
    struct Case {
        const char* typed;
        K kind;
        const char* text;
    } cases[] = {
        {"12345", K::CourseNumber, "12345"},
        {"１２３４５", K::CourseNumber, "12345"},  // full-width digits count as digits
        {"１2３4５", K::CourseNumber, "12345"},
        {" 10001\u3000", K::CourseNumber, "10001"},  // spaces around do not count
        {"123456", K::Keyword, "123456"},
        {"1234", K::Keyword, "1234"},
        {"1234a", K::Keyword, "1234a"},
        {"١٢٣٤٥", K::Keyword, "١٢٣٤٥"},  // other scripts' digits are text
        {"申论&面试", K::Keyword, "申论&面试"},
        {"申论 面试", K::Keyword, "申论 面试"},
        {"", K::None, ""},
        {" \u3000 ", K::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto search = CourseSearch::of(c.typed);
        EXPECT_EQ(search.kind, c.kind);
        EXPECT_EQ(search.text, c.text);
    }
}

TEST(CourseSearch, TypedAmpersandsAndEqualSignsStayInsideTheKeyword) {
    // Only & and = change, so a typed keyword cannot split into new parameters, while + and % are
    // left as typed.
    EXPECT_EQ(freeText("申论&面试=a&&b"), "申论＆面试＝a＆＆b");
    EXPECT_EQ(freeText("C++ 100%"), "C++ 100%");
    EXPECT_EQ(asciiDigits("第１０期\xEF\xBC"), "第10期\xEF\xBC");  // a cut-off character stays as it is
    auto pages = CourseListPages::keyword("申论&面试");
    EXPECT_EQ(pages->params(), "keyword=申论＆面试");
}

TEST(CourseSearch, LaterPagesDoubleTheAmpersandAndKeepEveryPageNumber) {
    auto catalogue = CourseListPages::catalogue("1", "100", "0");
    EXPECT_EQ(catalogue->file(), "Classification_Search.php");
    EXPECT_EQ(catalogue->params(), "CategoryId=1&ProvinceId=100&SubjectName=0");
    // Each next of 1 appends another page parameter. The first follows a doubled "&" and later
    // ones a single "&", so page=2 stays in the text when page=3 is added.
    catalogue->advance(nlohmann::json{{"next", 1}});
    EXPECT_EQ(catalogue->params(), "CategoryId=1&ProvinceId=100&SubjectName=0&&page=2");
    catalogue->advance(nlohmann::json{{"next", 1}});
    EXPECT_EQ(catalogue->params(), "CategoryId=1&ProvinceId=100&SubjectName=0&&page=2&page=3");
    EXPECT_EQ(catalogue->page(), 3);
    // A next of 0 ends the listing, and page() then reads 1.
    catalogue->advance(nlohmann::json{{"next", 0}});
    EXPECT_EQ(catalogue->page(), 1);  // the end: nothing more is asked for

    auto keyword = CourseListPages::keyword("申论");
    EXPECT_TRUE(keyword->isKeywordSearch());
    keyword->advance(nlohmann::json{{"next", 1}});
    // A keyword search appends its page the same way, after a doubled "&".
    EXPECT_EQ(keyword->params(), "keyword=申论&&page=2");
}
