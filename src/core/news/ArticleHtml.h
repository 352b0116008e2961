#pragma once
// The article body as the article view shows it: the served HTML after a fixed set of text
// replacements that fit it to the phone's narrow page.

#include <string>
#include <string_view>

namespace ql::ArticleHtml {

// Applies, in this order and to every occurrence:
//   "</table>"       -> "</table></div>"
//   "<table"         -> a 306-pixel block that scrolls sideways, then "<table "
//   "<img alt="      -> "<img class='image'  alt="   (only tags that begin with their alt)
//   "#ff0000"        -> "gray"                       (red text turns gray)
//   "#p#副标题#e#"    -> ""                           (the editor's page marker)
// The order matters: the table is closed before it is opened, so the inserted "<table " is
// never wrapped twice.
std::string prepare(std::string_view body);

}  // namespace ql::ArticleHtml
