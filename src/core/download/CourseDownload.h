#pragma once
// Downloading a whole course: its lessons are listed (every page), those not yet on the device
// are sized with HEAD requests, and the total is weighed against the free space of the download
// folder. Only then may the user queue them all; with too little space nothing is queued, and the
// check says how much is missing. One object per question asked; the screen asks it and listens.
//
//   check_ = std::make_unique<ql::CourseDownload>(userId, classId, title, [this] { showCheck(); });
//   ... check_->stage() == Stage::Ready: ask check_->question(), then check_->queueAll().

#include "courses/CourseLessons.h"
#include "download/LessonSizes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class CourseDownload {
public:
    // Left free beyond the lessons: a download pauses when less than 10 MB remain.
    static constexpr std::uint64_t kReserveBytes = 10ULL * 1024 * 1024;

    // The space rule: `lessonBytes` to download with `freeBytes` free (nothing: unknown).
    struct Space {
        bool fits = false;
        std::uint64_t missingBytes = 0;  // what would have to be freed, when it does not fit
    };
    static Space weigh(std::uint64_t lessonBytes, std::optional<std::uint64_t> freeBytes);

    enum class Stage {
        Listing,     // the course's lessons are being listed
        Sizing,      // the lessons' sizes are being asked
        Ready,       // all sized: count, total and free space known
        AllThere,    // every lesson is downloaded or queued already
        Failed,      // the list or a size did not come
        Queued,      // queueAll() ran
    };

    CourseDownload(int classUserId, int classId, std::string courseTitle, std::function<void()> changed);

    Stage stage() const { return stage_; }
    int lessonCount() const { return static_cast<int>(toQueue_.size()); }
    std::uint64_t totalBytes() const { return totalBytes_; }
    std::optional<std::uint64_t> freeBytes() const { return freeBytes_; }
    Space space() const { return weigh(totalBytes_, freeBytes_); }

    // "下载全部 N 课（共 x.xx GB）？"
    std::string question() const;
    // "共 N 课 · x.xx GB，剩余空间 y"
    std::string summary() const;
    // "存储空间不足，还差 x.xx GB，请删除部分视频后再下载"
    std::string shortfall() const;
    // Why the check failed.
    std::string failure() const;

    // Queues every lesson sized (a lesson whose file has gone, afresh) when they fit; the number
    // queued. Nothing is queued when they do not fit.
    int queueAll();

private:
    void listed(const CourseLessons::Result& result);
    void sized(const LessonSizes::Result& result);
    void set(Stage stage);

    int classId_;
    std::string courseTitle_;
    std::function<void()> changed_;
    Stage stage_ = Stage::Listing;
    std::vector<CourseLesson> toQueue_;
    std::uint64_t totalBytes_ = 0;
    std::optional<std::uint64_t> freeBytes_;
    std::string failure_;
    std::unique_ptr<CourseLessons> listing_;
    std::unique_ptr<LessonSizes> sizing_;
};

// "x.xx GB" of a size.
std::string gigabytesText(std::uint64_t bytes);

}  // namespace ql
