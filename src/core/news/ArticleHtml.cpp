#include "news/ArticleHtml.h"

namespace ql::ArticleHtml {

namespace {

// Replaces every occurrence of `find`, scanning on after each replacement so that replaced
// text is never looked at again.
void replaceAll(std::string& text, std::string_view find, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size()) {
        out.append(text, from, at - from);
        out.append(with);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string prepare(std::string_view body) {
    struct Replacement {
        std::string_view find, with;
    };
    static constexpr Replacement kReplacements[] = {
        {"</table>", "</table></div>"},
        {"<table", "<div style='overflow-x:auto;overflow-y:hidden;overflow-y:auto;width:306px;'> <table "},
        {"<img alt=", "<img class='image'  alt="},
        {"#ff0000", "gray"},
        {"#p#副标题#e#", ""},
    };
    std::string html(body);
    for (const auto& r : kReplacements) replaceAll(html, r.find, r.with);
    return html;
}

}  // namespace ql::ArticleHtml
