#pragma once
// The star rating the course details show: the "Rating" (0 to 5) of the first element of the list
// resource "Data.plist" that ships with the app. It is the same for every course.

#include <filesystem>

namespace ql::CourseRating {

// The rating in the property list at `plist`, kept within 0..5; 0 when the file or the value is
// missing.
double load(const std::filesystem::path& plist);
// The rating of the shipped resource, read once.
double shipped();

}  // namespace ql::CourseRating
