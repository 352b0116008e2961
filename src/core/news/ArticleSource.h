#pragma once
// Where a news article comes from: the article view asks the main host's mobile page of it; its
// stored copies may be the view's own from an earlier reading or the offline download's, which
// asks the content host for the plain article.

#include <string>
#include <string_view>
#include <vector>

namespace ql::ArticleSource {

// The address the article view asks for.
std::string url(std::string_view consultid, std::string_view typeId);
// The addresses whose stored answers hold the same article, the view's own first.
std::vector<std::string> storedAs(std::string_view consultid, std::string_view typeId);
// What the offline download asks for.
std::string downloadUrl(std::string_view consultid, std::string_view typeId);

}  // namespace ql::ArticleSource
