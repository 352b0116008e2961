#pragma once
// A lesson playing full screen in landscape over the phone window: the video, the loading picture
// until its first frame, and the controls (tap to show or hide; Space, ← →, Esc on a keyboard).
// A lesson of the school plays with its play record and study report (a LessonPlayback); a
// downloaded file plays without either.
//
// A bought lesson gets a note button beside the controls: it pauses the lesson and opens a
// one-line editor over the frame; the note is kept with the lesson and the time it was written at.
//
// The player turns the window to landscape while it shows and back when it closes, and deletes
// itself then. Playback ends when the media ends or fails, or when the user taps done.

#include "courses/NoteEditor.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace ql {
class LessonPlayback;
}

namespace qlgui {

class MoviePlayer;
class PhoneWindow;
class PlayerControls;

class LessonPlayer : public QWidget {
    Q_OBJECT
public:
    // Plays `playback`'s lesson from its stored position.
    LessonPlayer(PhoneWindow* window, std::unique_ptr<ql::LessonPlayback> playback);
    // Plays a downloaded file (or any address) from `start` seconds, keeping no record.
    LessonPlayer(PhoneWindow* window, const QUrl& source, const QString& title, double start = 0);
    ~LessonPlayer() override;

    MoviePlayer* moviePlayer() const { return player_; }
    PlayerControls* controls() const { return controls_; }
    ql::LessonPlayback* playback() const { return playback_.get(); }
    bool isLoading() const { return !firstFrame_; }

    // Ends the play as the user would with the done button.
    void done();

    // Notes written here belong to lesson `lessonId` of course `classId`; shows the note button.
    void setNoteLesson(int classId, int lessonId, const QString& title);
    QPushButton* noteButton() const { return noteButton_; }
    // Pauses and opens the note editor; null when the lesson takes no notes.
    NoteEditor* writeNote();
    NoteEditor* noteEditor() const { return editor_; }

signals:
    // The first decoded frame is on screen.
    void firstFrameShown();
    // The play has ended and the window is upright again; the player is deleted next.
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void start(const QUrl& source, double start, const QString& title);
    void end(int reason);
    void setControlsShown(bool shown);
    void paintLoading(QPainter& p);

    PhoneWindow* window_;
    std::unique_ptr<ql::LessonPlayback> playback_;
    MoviePlayer* player_;
    PlayerControls* controls_;
    QTimer hideControls_;
    bool firstFrame_ = false;
    bool ended_ = false;
    int noteClassId_ = 0, noteLessonId_ = 0;
    QString noteTitle_;
    QPushButton* noteButton_ = nullptr;
    QPointer<NoteEditor> editor_;
};

}  // namespace qlgui
