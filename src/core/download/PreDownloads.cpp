/*
 * Chooses which coming lessons become automatic downloads and keeps them within the offline space
 * limit. lessonPlaying lists the course with CourseLessons and picks the next kAhead lessons after
 * the playing one; queue takes its lessons as given. Both then ask LessonSizes for the file sizes,
 * and sized() checks each lesson in turn: not yet queued, sized, fitting the limit through
 * makeRoom, and fitting on the disk. It then removes studied automatic downloads and queues the
 * lesson. Each call lives as a Job in jobs_ until finish() posts its removal. The on/off setting
 * and the limit are preferences.
 */
#include "download/PreDownloads.h"

#include "courses/LessonVideo.h"
#include "database/LessonPlayRecords.h"
#include "download/CourseDownload.h"
#include "download/LessonDownloads.h"
#include "platform/DiskSpace.h"
#include "platform/MainQueue.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"

#include <algorithm>
#include <cstdlib>

namespace ql {

// The job owns its listing and sizing objects, which keeps their callbacks alive. The raw pointer
// `at` stays valid because each job sits behind a unique_ptr in a std::list.
struct PreDownloads::Job {
    std::vector<Lesson> lessons;
    std::function<void(const Outcome&)> done;
    Outcome outcome;
    std::unique_ptr<CourseLessons> listing;
    std::unique_ptr<LessonSizes> sizing;
};

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// What an automatic download takes: its whole file, as stated when queued, else as the row knows it.
std::uint64_t bytesOf(const LessonDownloads::Automatic& a) {
    if (a.bytes > 0) return a.bytes;
    // When no size was stored, the row's filetotalsize is read as megabytes: "12.5" gives
    // 13107200. A text atof cannot read gives 0.
    return static_cast<std::uint64_t>(std::atof(a.row->record().filetotalsize.c_str()) * kMegabyte);
}

bool studiedToTheEnd(std::int32_t lessonId) {
    auto record = LessonPlayRecords::shared().recordOfLesson(lessonId);
    return record && record->isPlayFinished;
}

}  // namespace

// Any stored value other than the off string, including none at all, counts as on.
bool PreDownloads::enabled() { return Preferences::standard().stringForKey(kEnabledKey) != "PREDOWNLOADISOFF"; }

void PreDownloads::setEnabled(bool on) {
    auto& prefs = Preferences::standard();
    prefs.setObject(kEnabledKey, on ? "PREDOWNLOADISON" : "PREDOWNLOADISOFF");
    prefs.synchronize();
}

const std::vector<int>& PreDownloads::limitChoices() {
    static const std::vector<int> choices{500, 1024, 2048, 5120};
    return choices;
}

int PreDownloads::limitMegabytes() {
    const auto stored = static_cast<int>(Preferences::standard().integerForKey(kLimitKey));
    const auto& choices = limitChoices();
    // A stored value that is not a choice, such as 700, gives kDefaultLimitMB, which is 2048.
    return std::find(choices.begin(), choices.end(), stored) != choices.end() ? stored : kDefaultLimitMB;
}

void PreDownloads::setLimitMegabytes(int megabytes) {
    const auto& choices = limitChoices();
    // Values that are not among the choices are ignored, so the stored limit is always a choice.
    if (std::find(choices.begin(), choices.end(), megabytes) == choices.end()) return;
    auto& prefs = Preferences::standard();
    prefs.setObject(kLimitKey, megabytes);
    prefs.synchronize();
}

std::string PreDownloads::limitText(int megabytes) {
    if (megabytes < 1024) return std::to_string(megabytes) + " MB";
    // Whole gigabytes by integer division: 1024 gives "1 GB", 5120 gives "5 GB".
    return std::to_string(megabytes / 1024) + " GB";
}

PreDownloads& PreDownloads::shared() {
    static PreDownloads shared;
    return shared;
}

// Worked example with held {300 studied, 400 not, 200 studied}, incoming 500 and limit 1000. Held
// is 900, and 1400 > 1000, so index 0 goes and held becomes 600. 1100 is still over, index 1 is
// skipped, index 2 goes, and held becomes 400. 900 fits, so the answer is {0, 2}. An empty list
// means the lesson already fits.
std::optional<std::vector<size_t>> PreDownloads::makeRoom(const std::vector<Held>& automatic, std::uint64_t incoming,
                                                          std::uint64_t limit) {
    std::uint64_t held = 0;
    for (const auto& a : automatic) held += a.bytes;
    std::vector<size_t> going;
    // Oldest first among those studied to the end; the others are still to be watched.
    for (size_t i = 0; i < automatic.size() && held + incoming > limit; ++i) {
        if (!automatic[i].studied) continue;
        going.push_back(i);
        held -= automatic[i].bytes;
    }
    if (held + incoming > limit) return std::nullopt;
    return going;
}

void PreDownloads::lessonPlaying(int classUserId, int classId, std::int32_t lessonId, const std::string& courseTitle,
                                 std::function<void(const Outcome&)> done) {
    if (!enabled() || LessonDownloads::userFolder().empty()) {
        // The empty outcome is posted, so the caller is never called back from inside this call.
        if (done) MainQueue::main().post([done] { done({}); });
        return;
    }
    LessonDownloads::shared().nameCourse(std::to_string(classId), courseTitle);
    auto job = std::make_unique<Job>();
    Job* at = job.get();
    job->done = std::move(done);
    jobs_.push_back(std::move(job));
    at->listing = std::make_unique<CourseLessons>(
        classUserId, classId, [this, at, classId, lessonId](const CourseLessons::Result& result) {
            const auto& all = result.lessons;
            auto playing = std::find_if(all.begin(), all.end(),
                                        [lessonId](const CourseLesson& l) { return l.lessionsid == lessonId; });
            std::vector<Lesson> next;
            // When the playing lesson is not in the list, `next` stays empty. Lessons without
            // video ids do not count toward kAhead.
            for (auto it = playing == all.end() ? all.end() : playing + 1;
                 it != all.end() && static_cast<int>(next.size()) < kAhead; ++it) {
                const auto ids = videoIdsOfLesson(*it);
                // Lessons with nothing to download are passed over; those on the device count.
                if (!ids) continue;
                next.push_back({*ids, textOf(it->lessionstitle), std::to_string(classId), it->lessionsid});
            }
            at->lessons = std::move(next);
            std::vector<VideoIds> ids;
            for (const auto& l : at->lessons) ids.push_back(l.ids);
            // An empty list still gets its answer through LessonSizes, so finish() runs and the
            // job is released.
            at->sizing = std::make_unique<LessonSizes>(std::move(ids), [this, at](const LessonSizes::Result& r) { sized(*at, r); });
        });
}

void PreDownloads::queue(std::vector<Lesson> lessons, std::function<void(const Outcome&)> done) {
    auto job = std::make_unique<Job>();
    Job* at = job.get();
    job->lessons = std::move(lessons);
    job->done = std::move(done);
    jobs_.push_back(std::move(job));
    std::vector<VideoIds> ids;
    for (const auto& l : at->lessons) ids.push_back(l.ids);
    at->sizing = std::make_unique<LessonSizes>(std::move(ids), [this, at](const LessonSizes::Result& r) { sized(*at, r); });
}

void PreDownloads::sized(Job& job, const LessonSizes::Result& sizes) {
    auto& downloads = LessonDownloads::shared();
    // The limit is read once per job, in bytes: the default 2048 MB gives 2147483648.
    const std::uint64_t limit = limitOverride_.value_or(static_cast<std::uint64_t>(limitMegabytes()) * kMegabyte);
    for (size_t i = 0; i < job.lessons.size(); ++i) {
        const Lesson& lesson = job.lessons[i];
        if (downloads.state(lesson.ids) != LessonDownloads::State::None) {
            ++job.outcome.alreadyThere;
            continue;
        }
        if (!sizes.bytes[i]) {
            ++job.outcome.unsized;
            continue;
        }
        const std::uint64_t bytes = *sizes.bytes[i];
        // The automatic list is read again for each lesson, because earlier lessons of this job
        // may have removed or added rows. A lesson also counts as studied when its play record is
        // finished.
        auto automatic = downloads.automaticDownloads();
        std::vector<Held> held;
        for (const auto& a : automatic) held.push_back({bytesOf(a), a.studied || studiedToTheEnd(a.lessonId)});
        const auto going = makeRoom(held, bytes, limit);
        if (!going) {
            ++job.outcome.overLimit;
            continue;
        }
        // The disk too must hold it, beside what is removed for it.
        std::uint64_t freed = 0;
        for (size_t g : *going) freed += held[g].bytes;
        auto folder = LessonDownloads::userFolder();
        auto space = DiskSpace::of(folder.empty() ? paths::caches() : folder);
        // The freed bytes are counted as free, because those files go before this lesson
        // downloads.
        if (!space || !CourseDownload::weigh(bytes, space->freeBytes + freed).fits) {
            ++job.outcome.noSpace;
            continue;
        }
        for (size_t g : *going)
            if (downloads.remove(*automatic[g].row) != LessonDownloads::Deletion::Failed) ++job.outcome.removed;
        if (downloads.addAutomatic(lesson.ids, lesson.title, lesson.classId, lesson.lessonId, bytes) ==
            LessonDownloads::AddResult::Added)
            ++job.outcome.queued;
    }
    finish(job);
}

void PreDownloads::finish(Job& job) {
    // The outcome and callback are taken out first, because the job is destroyed by the posted
    // task. The job cannot be destroyed here: that would delete the LessonSizes whose callback is
    // still running.
    const Outcome outcome = job.outcome;
    auto done = std::move(job.done);
    // Let go from the queue: this runs inside the job's own size check.
    MainQueue::main().post([this, at = &job] {
        jobs_.remove_if([at](const auto& j) { return j.get() == at; });
    });
    if (done) done(outcome);
}

}  // namespace ql
