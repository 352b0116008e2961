/*
 * Builds the two addresses of a news article from the same consult parameters: the mobile-style
 * page on the main host for the view, and the plain article on the content host for the offline
 * download.
 */
#include "news/ArticleSource.h"

#include "api/Endpoints.h"

namespace ql::ArticleSource {

std::string url(std::string_view consultid, std::string_view typeId) {
    return Endpoints::apiUrl(Host::Main, "consult_article_mobStyle.php", Endpoints::consultArticleParams(consultid, typeId));
}

std::string downloadUrl(std::string_view consultid, std::string_view typeId) {
    return Endpoints::apiUrl(Host::Content, "consult_article.php", Endpoints::consultArticleParams(consultid, typeId));
}

// The view's address comes first, then the download's.
std::vector<std::string> storedAs(std::string_view consultid, std::string_view typeId) {
    return {url(consultid, typeId), downloadUrl(consultid, typeId)};
}

}  // namespace ql::ArticleSource
