#pragma once
// `qinglan --open-course-details NUMBER`: opens a course's details over the mall and exits
// once its answer is in, its picture loaded and its first page drawn, printing the milliseconds
// from the opening on stdout and the addresses fetched on stderr ("fetched: URL"). For the
// details benchmark; with an empty response cache it measures a first visit.

#include <QString>

namespace qlgui::OpenCourseDetails {

// Runs the application's event loop; the exit status is 0 once the page is drawn, 1 when the
// details cannot be had.
int run(const QString& netclassId);

}  // namespace qlgui::OpenCourseDetails
