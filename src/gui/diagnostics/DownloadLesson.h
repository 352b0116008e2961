#pragma once
// `qinglan --download-lesson UID VID` (repeatable): downloads lessons the way the app does, headless
// — each queued in the database and the shared download queue as a row, with the download manager
// open over them — and exits when every one has finished. Prints the milliseconds the downloads
// took on stdout; on stderr, the main thread's processor time during them and the peak resident
// memory. For the download benchmark, and to check a lesson's file end to end.
//
// The run keeps to a scratch data folder of its own (removed at the end), so every lesson is
// downloaded afresh and the user's downloads, login and settings are never touched.

#include <string>
#include <vector>

namespace qlgui::DownloadLesson {

struct Lesson {
    std::string uid, vid;
};

// Runs the application's event loop; the exit status is 0 when every lesson finished.
int run(const std::vector<Lesson>& lessons);

}  // namespace qlgui::DownloadLesson
