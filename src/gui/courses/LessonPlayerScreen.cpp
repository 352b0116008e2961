/*
 * Holds one lesson and, on the screen's first appearance only, builds a LessonPlayback for it and
 * opens a LessonPlayer over the window. An open lesson and a course lesson use different factory
 * calls. When the factory gives no playback, the WiFi-only alert is shown instead, and answering
 * it pops this screen.
 */
#include "courses/LessonPlayerScreen.h"

#include "courses/LessonPlayback.h"
#include "courses/LessonPlayer.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/PhoneWindow.h"

namespace qlgui {

LessonPlayerScreen::LessonPlayerScreen(Item item, int classId, double startAt, QWidget* parent)
    : NavBarScreen(QString(), QString(), std::nullopt, parent), item_(std::move(item)), classId_(classId), startAt_(startAt) {
    setObjectName("LessonPlayerScreen");
    setPageName(QStringLiteral("播放器页面"));
}

LessonPlayer* LessonPlayerScreen::player() const { return player_; }

void LessonPlayerScreen::viewDidAppear() {
    NavBarScreen::viewDidAppear();
    // started_ stops a return to this screen from starting a second player.
    if (started_) return;
    started_ = true;
    play();
}

void LessonPlayerScreen::play() {
    std::unique_ptr<ql::LessonPlayback> playback =
        std::holds_alternative<ql::Lesson>(item_) ? ql::LessonPlayback::forOpenLesson(std::get<ql::Lesson>(item_))
                                                  : ql::LessonPlayback::forCourseLesson(std::get<ql::CourseLesson>(item_));
    if (!playback) {
        // A QPointer is used so that the alert's callback does nothing if the screen is already
        // gone.
        QPointer<LessonPlayerScreen> self(this);
        Alert::show(window(), QString(), QString::fromUtf8(ql::LessonPlayback::kWifiOnlyMessage), {QStringLiteral("OK")}, 0,
                    10000, [self](int) {
                        if (self && self->navigationStack()) self->navigationStack()->pop(true);
                    });
        return;
    }
    auto* window = qobject_cast<PhoneWindow*>(this->window());
    if (!window) return;
    // A negative startAt_, such as the default -1, keeps the playback's stored position.
    if (startAt_ >= 0) playback->startFrom(startAt_);
    const ql::CourseLesson lesson = playback->courseLesson();
    player_ = new LessonPlayer(window, std::move(playback));
    // A lesson id of 0 gets no note button, so writeNote stays off for that lesson.
    if (lesson.lessionsid != 0)
        player_->setNoteLesson(classId_, lesson.lessionsid, QString::fromStdString(ql::textOf(lesson.lessionstitle)));
}

}  // namespace qlgui
