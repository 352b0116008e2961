/*
 * Drives the whole-course check as a chain of callbacks: the constructor starts the lesson
 * listing, listed() picks the lessons to fetch and starts sizing them, sized() records the total
 * and the free space, and queueAll() hands the lessons to LessonDownloads. Each later stage goes
 * through set(), which calls the listener after the stage changes, so the listener reads the new
 * stage.
 */
#include "download/CourseDownload.h"

#include "courses/LessonVideo.h"
#include "download/LessonDownloads.h"
#include "platform/DiskSpace.h"
#include "platform/SandboxPaths.h"

#include <cstdio>

namespace ql {

namespace {

using State = LessonDownloads::State;

// Not on the device, or its file has gone: a whole-course download fetches it.
bool wanted(State state) { return state == State::None || state == State::Missing; }

// Free space of the user's download folder, or of the caches folder when there is no user folder;
// nothing when it cannot be read.
std::optional<std::uint64_t> freeSpace() {
    auto folder = LessonDownloads::userFolder();
    auto space = DiskSpace::of(folder.empty() ? paths::caches() : folder);
    if (!space) return std::nullopt;
    return space->freeBytes;
}

}  // namespace

std::string gigabytesText(std::uint64_t bytes) {
    char buf[32];
    // One GiB is 1073741824 bytes, so 1610612736 bytes gives "1.50 GB".
    std::snprintf(buf, sizeof buf, "%.2f GB", static_cast<double>(bytes) / 1073741824.0);
    return buf;
}

CourseDownload::Space CourseDownload::weigh(std::uint64_t lessonBytes, std::optional<std::uint64_t> freeBytes) {
    // Space unknown counts as none: a download that cannot be weighed is not started blind.
    const std::uint64_t needed = lessonBytes + kReserveBytes;
    // For 500 MB of lessons and 400 MB free, needed is 510 MB and 110 MB is missing; with the
    // space unknown, all 510 MB count as missing.
    const std::uint64_t free = freeBytes.value_or(0);
    if (freeBytes && free >= needed) return {true, 0};
    return {false, needed - std::min(free, needed)};
}

CourseDownload::CourseDownload(int classUserId, int classId, std::string courseTitle, std::function<void()> changed)
    : classId_(classId), courseTitle_(std::move(courseTitle)), changed_(std::move(changed)) {
    // The title is recorded under the course id's text, the same key that queueAll() passes with
    // each lesson.
    LessonDownloads::shared().nameCourse(std::to_string(classId_), courseTitle_);
    listing_ = std::make_unique<CourseLessons>(classUserId, classId,
                                               [this](const CourseLessons::Result& r) { listed(r); });
}

void CourseDownload::listed(const CourseLessons::Result& result) {
    if (result.failed) {
        failure_ = "课程列表获取失败，请检查网络后重试";
        return set(Stage::Failed);
    }
    std::vector<VideoIds> ids;
    for (const auto& lesson : result.lessons) {
        auto video = videoIdsOfLesson(lesson);
        // Lessons without video ids, or already downloaded or queued, are skipped; ids stays
        // parallel to toQueue_.
        if (!video || !wanted(LessonDownloads::shared().state(*video))) continue;
        toQueue_.push_back(lesson);
        ids.push_back(*video);
    }
    // With nothing to fetch, no sizes are asked.
    if (toQueue_.empty()) return set(Stage::AllThere);
    set(Stage::Sizing);
    sizing_ = std::make_unique<LessonSizes>(std::move(ids), [this](const LessonSizes::Result& r) { sized(r); });
}

void CourseDownload::sized(const LessonSizes::Result& result) {
    if (!result.complete()) {
        failure_ = "课程大小获取失败，请检查网络后重试";
        return set(Stage::Failed);
    }
    totalBytes_ = result.total();
    // Free space is read once, when sizing ends, and not again before queueAll().
    freeBytes_ = freeSpace();
    set(Stage::Ready);
}

void CourseDownload::set(Stage stage) {
    stage_ = stage;
    if (changed_) changed_();
}

std::string CourseDownload::question() const {
    return "下载全部 " + std::to_string(lessonCount()) + " 课（共 " + gigabytesText(totalBytes_) + "）？";
}

std::string CourseDownload::summary() const {
    return "共 " + std::to_string(lessonCount()) + " 课 · " + gigabytesText(totalBytes_) + "，剩余空间 " +
           (freeBytes_ ? gigabytesText(*freeBytes_) : std::string("未知"));
}

std::string CourseDownload::shortfall() const {
    return "存储空间不足，还差 " + gigabytesText(space().missingBytes) + "，请删除部分视频后再下载";
}

std::string CourseDownload::failure() const { return failure_; }

int CourseDownload::queueAll() {
    if (stage_ != Stage::Ready || !space().fits) return 0;
    auto& downloads = LessonDownloads::shared();
    const std::string course = std::to_string(classId_);
    int queued = 0;
    for (const auto& lesson : toQueue_) {
        const auto ids = videoIdsOfLesson(lesson);
        if (!ids) continue;
        const std::string title = textOf(lesson.lessionstitle);
        // A lesson whose file has gone is re-added with addAgain(); the others go through add().
        const auto result = downloads.state(*ids) == State::Missing ? downloads.addAgain(*ids, title, course)
                                                                    : downloads.add(*ids, title, course);
        // Only lessons reported as Added count; the stage becomes Queued even when none were, so a
        // second call returns 0.
        if (result == LessonDownloads::AddResult::Added) ++queued;
    }
    set(Stage::Queued);
    return queued;
}

}  // namespace ql
