/*
 * Checks ql::ArticleHtml::prepare against a table of article bodies. Each table is opened in a
 * sideways-scrolling wrapper. An image whose first attribute is alt gets a class. The exact
 * lower-case red colour text becomes gray. Every complete page marker is dropped, and all other
 * text passes through unchanged.
 */
#include "news/ArticleHtml.h"

#include <gtest/gtest.h>

TEST(ArticleHtml, ReplacementsApplyInOrderToEveryOccurrence) {
    // The expected outputs show each "<table" replaced by this text, which ends in its own "<table
    // ", so an original attribute list keeps its leading space. Each "</table>" gains a closing
    // "</div>", nested tables included.
    const std::string wrap = "<div style='overflow-x:auto;overflow-y:hidden;overflow-y:auto;width:306px;'> <table ";
    struct Case {
        const char* what;
        std::string body, shown;
    };
    const Case cases[] = {
        {"a table scrolls sideways in its own block",
         "<table border=1><tr><td>1</td></tr></table>", wrap + " border=1><tr><td>1</td></tr></table></div>"},
        {"every table, nested ones too",
         "<table><tr><td><table></table></td></tr></table>",
         wrap + "><tr><td>" + wrap + "></table></div></td></tr></table></div>"},
        {"a picture that begins with its alt gets the class", "<img alt='x' src='a.jpg'>",
         "<img class='image'  alt='x' src='a.jpg'>"},
        {"a picture whose alt comes later is left alone", "<img src='a.jpg' alt='x'>", "<img src='a.jpg' alt='x'>"},
        {"red text turns gray, upper case is another text",
         "<span style=\"color:#ff0000\">a</span><font color=#ff0000>b</font><i style='color:#FF0000'>",
         "<span style=\"color:gray\">a</span><font color=gray>b</font><i style='color:#FF0000'>"},
        {"the page marker goes wherever it stands", "<p>一</p>\n#p#副标题#e#\n<p>二</p>#p#副标题#e##p#副标题#e#",
         "<p>一</p>\n\n<p>二</p>"},
        {"a marker cut in half stays", "#p#副标题", "#p#副标题"},
        {"nothing to replace", "<p>正文</p>", "<p>正文</p>"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ql::ArticleHtml::prepare(c.body), c.shown) << c.what;
}
