#pragma once
// The pages of a mall course list: the courses of a catalogue choice ("Classification_Search.php")
// or of a keyword ("Keyword_Search.php"). Once the page part exists it follows the first page's
// parameters after an "&"; as the page part itself begins with "&", later pages are asked for
// with a doubled ampersand ("…&SubjectName=0&&page=2").

#include "api/PagedRequest.h"

namespace ql {

class CourseListPages : public PagedRequest {
public:
    // A catalogue choice: the category, the region (sent as ProvinceId) and the subject ("0" all,
    // "1" written test, "2" interview).
    static std::unique_ptr<CourseListPages> catalogue(std::string categoryId, std::string provinceId,
                                                      std::string subjectName);
    static std::unique_ptr<CourseListPages> keyword(std::string keyword);

    bool isKeywordSearch() const { return file() == "Keyword_Search.php"; }

private:
    CourseListPages(std::string file, std::string firstPage);
};

}  // namespace ql
