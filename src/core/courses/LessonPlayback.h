#pragma once
// Everything the lesson player does around the media player itself: the WiFi-only rule, the
// lesson's play record (where the user stopped, whether it was watched to the end), the address
// of the lesson's file, the end of playback with the notifications that bring the main frame's
// bars back, and the study report of a bought lesson.
//
// One object per play. The media player's own end (ended, failed, left by the user) reaches
// finish(), which acts once: answers of unrelated requests never end a play.

#include "api/Records.h"
#include "database/PlayRecord.h"

#include <functional>
#include <memory>
#include <string>

namespace ql {

class LessonPlayback {
public:
    // Why playback ended, as media players report it.
    enum Reason { Ended = 0, PlaybackError = 1, UserExited = 2 };

    // Milliseconds on a steady clock; replaceable so that study times can be tested.
    using Clock = std::function<long long()>;

    static constexpr const char* kWifiOnlyMessage = "当前没有WIFI网络!使用3G观看请更改设置";
    static constexpr const char* kBarsNotification = "QLPlayLessonNotificationHiddenNav";
    static constexpr const char* kPlayedNotification = "QLPlayLessonNotification";

    // True when the user asked for WiFi only and the network is not WiFi: no lesson streams then.
    static bool wifiOnlyRefuses();

    // A play of an open lesson or of a bought lesson; nothing when WiFi-only refuses (the caller
    // tells the user). Creating one hides the main frame's bars and stores a first record.
    static std::unique_ptr<LessonPlayback> forOpenLesson(const Lesson& lesson, Clock clock = {});
    static std::unique_ptr<LessonPlayback> forCourseLesson(const CourseLesson& lesson, Clock clock = {});
    // A bought lesson played from its downloaded file ended (no online play, nothing reported):
    // its record is stored as an online play's would be and the end told, so that a lesson
    // studied offline counts as studied.
    static void filePlayEnded(std::int32_t lessonId, int reason, double position);

    LessonPlayback(const LessonPlayback&) = delete;
    LessonPlayback& operator=(const LessonPlayback&) = delete;

    const std::string& address() const { return address_; }
    const std::string& title() const { return title_; }
    double startPosition() const { return record_.currentTime < 0 ? 0 : record_.currentTime; }
    // Plays from `seconds` instead of where the user last stopped (a note's time).
    void startFrom(double seconds) { record_.currentTime = seconds; }
    // The bought lesson played, or an empty one for an open lesson.
    const CourseLesson& courseLesson() const { return courseLesson_; }
    const PlayRecord& record() const { return record_; }
    bool isOpenLesson() const { return openLesson_; }
    bool barsHidden() const { return barsHidden_; }
    bool endedWithError() const { return endedWithError_; }
    bool isFinished() const { return finished_; }

    // The media player ended with `reason` at `position` seconds. Stores the record, sends the
    // study report when one is due, and posts the two notifications. Later calls do nothing.
    void finish(int reason, double position);

private:
    LessonPlayback(bool openLesson, Clock clock);
    void start(std::int32_t lessonId);
    void store(int reason, double position);
    void sendStudyReport();
    long long now() const;

    bool openLesson_;
    Clock clock_;
    long long startedAt_ = 0;
    CourseLesson courseLesson_;
    std::string title_;
    std::string address_;
    PlayRecord record_;
    bool barsHidden_ = false;
    bool endedWithError_ = false;
    bool finished_ = false;
};

}  // namespace ql
