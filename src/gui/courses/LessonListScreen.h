#pragma once
// The lessons of one bought course, page by page. A lesson plays from its downloaded file when
// this user's copy is here, otherwise online in the lesson player. In download mode (the right
// bar button) a tap queues the lesson for download; a sideways swipe does so in either mode. The
// line at the top names the lesson studied last, with a button to go on from there, and the
// floating button opens the download manager. Download mode also offers "全部下载": every lesson
// not yet downloaded, sized first and weighed against the free space (CourseDownload). A lesson
// that plays has the next ones of the course pre-downloaded (PreDownloads). "笔记" at the top
// shows the course's notes in place of the lessons; a note plays its lesson from the time it was
// written at.

#include "courses/LessonListPages.h"
#include "courses/CourseLessonRow.h"
#include "kit/FloatingButton.h"
#include "kit/SegmentedControl.h"
#include "kit/NavBarScreen.h"
#include "kit/PagedListLoader.h"
#include "kit/VectorListModel.h"
#include "platform/NotificationCenter.h"
#include "study/LessonNotes.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace ql {
class CourseDownload;
}

namespace qlgui {

class LessonNotesPanel;
class ListView;
class OverlayNotice;
class PictureButton;

class LessonListScreen : public NavBarScreen {
    Q_OBJECT
public:
    static constexpr int kLastStudiedHeight = 98;
    static constexpr int kSwitchHeight = 37;

    LessonListScreen(const QString& title, int classId, int classUserId, bool isPackageList, QWidget* parent = nullptr);
    ~LessonListScreen() override;

    // A tap on a row in normal mode: the lesson plays (from its file when downloaded).
    void openLessonAt(int row);
    // A tap in download mode or the swipe action: the lesson is queued for download.
    void addToDownloads(int row);
    void setDownloadMode(bool on);
    bool isDownloadMode() const { return downloadMode_; }
    // "全部下载": sizes the course's lessons not yet downloaded, then asks before queuing them.
    void downloadWholeCourse();
    QPushButton* wholeCourseButton() const { return wholeCourse_; }
    // The continue-studying button.
    void continueStudying();
    void openDownloadManager();
    // The course's notes in place of the lessons, or the lessons again.
    void showNotes(bool shown);
    bool isShowingNotes() const { return notesShown_; }
    LessonNotesPanel* notesPanel() const { return notes_; }
    // Plays the note's lesson from the note's time.
    void playNote(const ql::LessonNote& note);

    const std::vector<CourseLessonEntry>& lessons() const { return model_->items(); }
    std::string requestParams() const { return pages_.params(); }
    int page() const { return pages_.page(); }
    bool isLoading() const { return pages_.isLoading(); }
    int classId() const { return classId_; }
    bool isPackageList() const { return isPackageList_; }
    // The last-studied line: shown only for a lesson studied in this course.
    bool isLastStudiedShown() const;
    QString lastStudiedTitle() const;
    int currentPlayId() const { return currentPlayId_; }
    ListView* listView() const { return list_; }
    FloatingButton* managerButton() const { return managerButton_; }
    PictureButton* downloadModeButton() const { return modeButton_; }
    QLabel* emptyLabel() const { return loader_.emptyLabel(); }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void addPage(const ql::RecordList& records);
    void layoutList();
    void showLastStudied(bool shown);
    // Plays the lesson: from this user's downloaded file when it is here, else online.
    void play(const ql::CourseLesson& lesson, double startAt = -1);
    void playOnline(const ql::CourseLesson& lesson, double startAt);
    void playFile(const QString& file, const ql::CourseLesson& lesson, double startAt);
    // A play this screen started has ended: the lesson becomes the course's last studied.
    void lessonPlayed();
    // Reads again what this user has downloaded of each lesson (or only of the lesson `only`), and
    // redraws what changed.
    void refreshDownloadStates(const std::optional<ql::VideoIds>& only = std::nullopt);
    void notice(const QString& text, double seconds);
    void wholeCourseChecked();

    int classId_;
    int classUserId_;
    ql::LessonListPages pages_;
    bool isPackageList_;
    QString navTitle_;
    std::string openedAt_;
    int currentPlayId_ = 0;
    QString classLessonTitle_;
    bool playing_ = false;
    bool downloadMode_ = false;
    ListView* list_;
    VectorListModel<CourseLessonEntry>* model_;
    CourseLessonRow* rows_;
    SegmentedControl* switch_;
    LessonNotesPanel* notes_;
    bool notesShown_ = false;
    QWidget* lastStudied_;
    QLabel* lastStudiedTitle_;
    PictureButton* modeButton_;
    QPointer<FloatingButton> managerButton_;
    PagedListLoader loader_;
    std::vector<ql::ObserverToken> observers_;
    ql::ObserverToken downloadsListener_;
    QPushButton* wholeCourse_;
    std::unique_ptr<ql::CourseDownload> wholeCourseCheck_;
    QPointer<OverlayNotice> sizingNotice_;
    ql::ObserverToken progressListener_;
};

}  // namespace qlgui
