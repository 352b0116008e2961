#pragma once
// Automatic pre-downloading: when a lesson of a bought course plays, the next kAhead lessons of
// the course that are not on the device are queued as automatic downloads (LessonDownloads), which
// download on WiFi only. Automatic downloads together stay within the offline space limit: to make
// room, automatic lessons already studied to the end are removed, oldest first; those not studied
// yet and the user's own downloads are never removed, and a lesson that still does not fit is not
// queued. Both settings are preferences:
//
//   "predownload"      "PREDOWNLOADISON" (also when missing) or "PREDOWNLOADISOFF"
//   "offlineLimitMB"   the limit in megabytes: 500, 1024, 2048 (also when missing or not a choice) or 5120
//
//   ql::PreDownloads::shared().lessonPlaying(userId, classId, lessonId, courseTitle);
//   ql::PreDownloads::shared().queue(lessons);   // e.g. tomorrow's lessons of a study plan

#include "courses/CourseLessons.h"
#include "courses/VideoIds.h"
#include "download/LessonSizes.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class PreDownloads {
public:
    static constexpr int kAhead = 2;
    static constexpr const char* kEnabledKey = "predownload";
    static constexpr const char* kLimitKey = "offlineLimitMB";
    static constexpr int kDefaultLimitMB = 2048;

    static bool enabled();
    static void setEnabled(bool on);
    // The choices of the limit, in megabytes, smallest first.
    static const std::vector<int>& limitChoices();
    static int limitMegabytes();
    static void setLimitMegabytes(int megabytes);
    // "500 MB", "1 GB", "2 GB", "5 GB".
    static std::string limitText(int megabytes);

    static PreDownloads& shared();

    // A lesson to queue automatically.
    struct Lesson {
        VideoIds ids;
        std::string title;
        std::string classId;
        std::int32_t lessonId = 0;
    };
    // What became of a queue() call's lessons.
    struct Outcome {
        int queued = 0;
        int alreadyThere = 0;   // downloaded or queued already (by hand or automatically)
        int overLimit = 0;      // would pass the limit even after removing what may go
        int noSpace = 0;        // the disk has not room for it
        int unsized = 0;        // the host did not say its size
        int removed = 0;        // automatic lessons studied to the end removed to make room
    };

    // A lesson of a bought course starts playing: its course's next lessons are queued (when the
    // setting is on and somebody is logged in). `done`, if given, hears what became of them.
    void lessonPlaying(int classUserId, int classId, std::int32_t lessonId, const std::string& courseTitle,
                       std::function<void(const Outcome&)> done = {});
    // Queues `lessons` as automatic downloads, in their order, under the WiFi rule and the space
    // limit (whatever the pre-download setting says: the caller decided). `done` hears the outcome.
    void queue(std::vector<Lesson> lessons, std::function<void(const Outcome&)> done = {});

    // The limit rule. `automatic` lists the automatic downloads, oldest first, with their sizes
    // and whether each was studied to the end; the answer is which of them go (their indexes) so
    // that `incoming` more bytes stay within `limit`, or nothing when that is not possible.
    struct Held {
        std::uint64_t bytes = 0;
        bool studied = false;
    };
    static std::optional<std::vector<size_t>> makeRoom(const std::vector<Held>& automatic, std::uint64_t incoming,
                                                       std::uint64_t limit);

    // A limit in bytes in place of the setting's (tests and the bench, whose lessons are small).
    void setLimitOverride(std::optional<std::uint64_t> bytes) { limitOverride_ = bytes; }

    // Calls under way (tests wait for none).
    int pending() const { return static_cast<int>(jobs_.size()); }

private:
    struct Job;
    PreDownloads() = default;
    void sized(Job& job, const LessonSizes::Result& sizes);
    void finish(Job& job);

    std::list<std::unique_ptr<Job>> jobs_;
    std::optional<std::uint64_t> limitOverride_;
};

}  // namespace ql
