#pragma once
// Which of the logged-in user's downloads the app queued by itself (pre-downloading what comes
// next) rather than the user by hand: only those may be removed to keep within the offline space
// limit. Kept in the user's database beside the download list, so that the mark survives a restart:
//
//   CREATE TABLE auto_download (userid text, vid text, lessonid integer, bytes integer,
//                               studied integer DEFAULT 0, PRIMARY KEY (userid, vid))
//
// `bytes` is the lesson file's size as the video host stated it when the lesson was queued;
// `studied` says the lesson was played to its end since (play records go at every start, this
// does not); the rowid orders the marks as they were made (oldest first). Made on first use, so that a database
// copied before it existed gains it.

#include <cstdint>
#include <string>
#include <vector>

namespace ql::AutomaticDownloads {

struct Mark {
    std::string vid;
    std::int32_t lessonId = 0;
    std::uint64_t bytes = 0;
    bool studied = false;
};

// Marks the user's download of `mark.vid` as queued by the app; false when nobody is logged in or
// the database refused it.
bool add(const std::string& userId, const Mark& mark);
// The download is the user's own from now on (or gone): never removed by the app.
bool remove(const std::string& userId, const std::string& vid);
// The lesson was played to its end: its download may now go to make room.
bool markStudied(const std::string& userId, std::int32_t lessonId);
// The user's marks, oldest first.
std::vector<Mark> of(const std::string& userId);

}  // namespace ql::AutomaticDownloads
