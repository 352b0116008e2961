/*
 * Course list requests on the main host: the first page is the prepared search parameters, and
 * each later page's part is appended after them.
 */
#include "mall/CourseListPages.h"

namespace ql {

CourseListPages::CourseListPages(std::string file, std::string firstPage)
    : PagedRequest(Host::Main, std::move(file), [firstPage = std::move(firstPage)](const std::string& pagePart) {
          return pagePart.empty() ? firstPage : firstPage + "&" + pagePart;
      }) {}

// The factories use new because the constructor is private, and std::make_unique could not reach
// it.
std::unique_ptr<CourseListPages> CourseListPages::catalogue(std::string categoryId, std::string provinceId,
                                                            std::string subjectName) {
    return std::unique_ptr<CourseListPages>(new CourseListPages(
        "Classification_Search.php", Endpoints::classificationSearchParams(categoryId, provinceId, subjectName)));
}

std::unique_ptr<CourseListPages> CourseListPages::keyword(std::string keyword) {
    return std::unique_ptr<CourseListPages>(
        new CourseListPages("Keyword_Search.php", Endpoints::keywordSearchParams(keyword)));
}

}  // namespace ql
