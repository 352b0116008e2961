#include "courses/LessonPlayback.h"

#include "api/Endpoints.h"
#include "courses/VideoIds.h"
#include "database/LessonPlayRecords.h"
#include "outbox/Outbox.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"
#include "protocol/NetworkType.h"

#include <chrono>

namespace ql {

namespace {

// A bought lesson counts as studied once the play has lasted longer than this.
constexpr long long kStudyReportAfterMinutes = 4;

long long steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool LessonPlayback::wifiOnlyRefuses() {
    return Preferences::standard().stringForKey("wifi") == "ONLYWIFIISON" && NetworkType::current() != "wifi";
}

LessonPlayback::LessonPlayback(bool openLesson, Clock clock)
    : openLesson_(openLesson), clock_(clock ? std::move(clock) : Clock(steadyNowMs)) {
    startedAt_ = now();
}

long long LessonPlayback::now() const { return clock_(); }

std::unique_ptr<LessonPlayback> LessonPlayback::forOpenLesson(const Lesson& lesson, Clock clock) {
    if (wifiOnlyRefuses()) return nullptr;
    std::unique_ptr<LessonPlayback> play(new LessonPlayback(true, std::move(clock)));
    play->title_ = textOf(lesson.classTitle);
    if (play->title_ == "null") play->title_.clear();
    play->address_ = lessonFileAddress(videoIdsOf(textOf(lesson.classUrl), AddressRule::OpenCourse));
    play->start(static_cast<std::int32_t>(integerOf(lesson.classId)));
    return play;
}

std::unique_ptr<LessonPlayback> LessonPlayback::forCourseLesson(const CourseLesson& lesson, Clock clock) {
    if (wifiOnlyRefuses()) return nullptr;
    std::unique_ptr<LessonPlayback> play(new LessonPlayback(false, std::move(clock)));
    play->courseLesson_ = lesson;
    play->title_ = textOf(lesson.lessionstitle);
    play->address_ = lessonFileAddress(videoIdsOf(textOf(lesson.fileurl), AddressRule::MyCourse));
    play->start(lesson.lessionsid);
    return play;
}

void LessonPlayback::start(std::int32_t lessonId) {
    barsHidden_ = true;
    NotificationCenter::defaultCenter().post(kBarsNotification, this, {{"hidden", true}, {"playbackError", false}});
    // The play-mode flag, for whoever still reads it: "1" an open lesson, "0" a bought one.
    Preferences::standard().setObject("returncode", openLesson_ ? "1" : "0");

    auto& records = LessonPlayRecords::shared();
    record_.currentPlayID = lessonId;
    if (auto stored = records.recordOfLesson(lessonId)) {
        record_ = *stored;
    } else {
        // Stored before playback starts, so that even a play that never ends cleanly has a place.
        record_.currentTime = 0;
        records.addPlayRecord(record_);
    }
}

void LessonPlayback::finish(int reason, double position) {
    if (finished_) return;
    finished_ = true;
    if (openLesson_) {
        store(reason, position);
        endedWithError_ = reason == PlaybackError;
    } else if (courseLesson_.lessionsid != 0) {
        // Whole minutes since the play began; the report is due past four of them, however the
        // play straddles the hour. (A bought lesson without an id has nothing to store or report,
        // but its play still ends and the bars still come back.)
        if ((now() - startedAt_) / 60000 > kStudyReportAfterMinutes) sendStudyReport();
        store(reason, position);
    }
    barsHidden_ = false;
    auto& center = NotificationCenter::defaultCenter();
    center.post(kBarsNotification, this, {{"hidden", false}, {"playbackError", endedWithError_}});
    center.post(kPlayedNotification, this);
}

void LessonPlayback::filePlayEnded(std::int32_t lessonId, int reason, double position) {
    // A file that would not play says nothing of what was studied.
    if (lessonId == 0 || reason == PlaybackError) return;
    auto& records = LessonPlayRecords::shared();
    PlayRecord record;
    record.currentPlayID = lessonId;
    if (auto stored = records.recordOfLesson(lessonId)) record = *stored;
    if (reason == Ended) {
        record.isPlayFinished = 1;
        record.currentTime = 0;
    } else {
        record.isPlayFinished = 0;
        record.currentTime = position;
    }
    records.addPlayRecord(record);
    NotificationCenter::defaultCenter().post(kPlayedNotification, nullptr);
}

void LessonPlayback::store(int reason, double position) {
    if (reason == PlaybackError || reason == UserExited) {
        record_.isPlayFinished = 0;
        record_.currentTime = position;
    } else if (reason == Ended) {
        record_.isPlayFinished = 1;
        record_.currentTime = 0;
    } else {
        return;
    }
    // A record that cannot be stored is not worth interrupting anyone for.
    LessonPlayRecords::shared().addPlayRecord(record_);
}

void LessonPlayback::sendStudyReport() {
    auto& prefs = Preferences::standard();
    prefs.setObject("returncode", "0");
    // The answer changes nothing; the outbox keeps the report until the service has it.
    Outbox::shared().add({"student", Endpoints::apiUrl(Host::Main, "student.php",
                                                       Endpoints::studentParams(LoginState::storedPassword(),
                                                                                courseLesson_.lessionsid,
                                                                                textOf(courseLesson_.lessionstitle)))});
}

}  // namespace ql
