#pragma once
// The titles of the courses the logged-in user's downloads belong to, for the manager's course
// headers: the download list names a lesson's course only by its number.
//
//   CREATE TABLE download_course (userid text, classid text, title text, PRIMARY KEY (userid, classid))
//
// Made on first use, so that a database copied before it existed gains it.

#include <map>
#include <string>

namespace ql::DownloadCourses {

// Keeps (replaces) the course's title; false when the database refused it.
bool name(const std::string& userId, const std::string& classId, const std::string& title);
// The user's course titles by course number.
std::map<std::string, std::string> of(const std::string& userId);

}  // namespace ql::DownloadCourses
