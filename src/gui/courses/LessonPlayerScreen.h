#pragma once
// The screen a lesson is opened on: pushed on the navigation stack by whoever opens the lesson,
// it starts the play when it first appears (or tells the user that WiFi-only forbids it) and is
// taken away by the main frame when the play ends.

#include "api/Records.h"
#include "courses/LessonPlayer.h"
#include "kit/NavBarScreen.h"

#include <QPointer>

#include <variant>

namespace qlgui {

class LessonPlayerScreen : public NavBarScreen {
    Q_OBJECT
public:
    using Item = std::variant<ql::Lesson, ql::CourseLesson>;

    // A bought lesson of course `classId` gets the note button; `startAt` (seconds) plays it
    // from there rather than from where the user last stopped.
    explicit LessonPlayerScreen(Item item, int classId = 0, double startAt = -1, QWidget* parent = nullptr);

    void viewDidAppear() override;
    // The player while the lesson plays, or null.
    LessonPlayer* player() const;

private:
    void play();

    Item item_;
    int classId_;
    double startAt_;
    bool started_ = false;
    QPointer<LessonPlayer> player_;
};

}  // namespace qlgui
