/*
 * Shows the lessons of one course page by page, with a notes panel switched in by the segmented
 * control over them. PagedListLoader fetches pages through LessonListPages, and addPage turns each
 * page into entries that carry their download state. Download listeners and refreshDownloadStates
 * keep those states current. Plays go through play, which chooses between a downloaded file and
 * online play. A finished play comes back through lessonPlayed, either from the player's closed
 * signal or from the play notification while playing_ is set. lessonPlayed stores the lesson as
 * the course's last studied and shows the last-studied line. The whole-course download holds one
 * CourseDownload check at a time and reacts to its stages in wholeCourseChecked.
 */
#include "courses/LessonListScreen.h"

#include "courses/LessonNotesPanel.h"
#include "courses/LessonPlayer.h"
#include "courses/LessonPlayerScreen.h"
#include "courses/LessonVideo.h"
#include "database/CourseStudyRecords.h"
#include "database/LessonPlayRecords.h"
#include "download/CourseDownload.h"
#include "download/LessonDownloads.h"
#include "download/PreDownloads.h"
#include "kit/Alert.h"
#include "kit/FloatingButton.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/OverlayNotice.h"
#include "kit/PhoneWindow.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/Style.h"
#include "platform/NetworkActivity.h"
#include "protocol/ClockTexts.h"
#include "study/StudyPlan.h"

#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <map>

namespace qlgui {

namespace {

using Downloads = ql::LessonDownloads;

QString titleOf(const ql::CourseLesson& lesson) { return QString::fromStdString(ql::textOf(lesson.lessionstitle)); }

// The lesson with how its download stands now.
CourseLessonEntry entryOf(const ql::CourseLesson& lesson) {
    const auto ids = ql::videoIdsOfLesson(lesson);
    // A lesson with no video ids keeps State None and percent 0.
    if (!ids) return {lesson};
    const auto state = Downloads::shared().state(*ids);
    // The percent is only asked for while downloading; in every other state it stays 0.
    return {lesson, state, state == Downloads::State::Downloading ? Downloads::shared().percentOf(*ids) : 0};
}

// Queues the lesson, afresh when `again` (its old copy goes first).
Downloads::AddResult queueDownload(const ql::CourseLesson& lesson, int classId, bool again) {
    const auto ids = ql::videoIdsOfLesson(lesson);
    if (!ids) return Downloads::AddResult::NoVideo;
    // The course key is the class id as text, the same key the constructor gives the course's
    // title under.
    const std::string title = ql::textOf(lesson.lessionstitle), course = std::to_string(classId);
    return again ? Downloads::shared().addAgain(*ids, title, course) : Downloads::shared().add(*ids, title, course);
}

// The lesson each course was last played at in this run, so that going on from it works even
// when a fresh list has not loaded its page yet. (The last-studied records themselves are
// cleared at every start, so nothing older is ever asked for.)
std::map<int, ql::CourseLesson>& lastPlayed() {
    // One map for the whole process, keyed by class id, so a screen opened again for the same
    // course finds the lesson played last.
    static std::map<int, ql::CourseLesson> lessons;
    return lessons;
}

// Only addresses with the video id marker at character 41 name a video this list can play.
bool playableAddress(const std::string& address) {
    // mid returns a shorter string for an address under 44 characters, so such an address compares
    // unequal and is refused.
    return !address.empty() && QString::fromStdString(address).mid(41, 3) == QStringLiteral("vid");
}

}  // namespace

LessonListScreen::LessonListScreen(const QString& title, int classId, int classUserId, bool isPackageList,
                                   QWidget* parent)
    : NavBarScreen(title, QString(), std::nullopt, parent),
      classId_(classId),
      classUserId_(classUserId),
      pages_(classUserId, classId),
      isPackageList_(isPackageList),
      navTitle_(title),
      openedAt_(ql::ClockTexts::nowText()),
      list_(new ListView(this)),
      model_(new VectorListModel<CourseLessonEntry>(this)),
      rows_(new CourseLessonRow(list_)),
      switch_(new SegmentedControl({{QStringLiteral("课时")}, {QStringLiteral("笔记")}}, this)),
      notes_(new LessonNotesPanel(classId, this)),
      lastStudied_(new QLabel(this)),
      lastStudiedTitle_(new QLabel(lastStudied_)),
      modeButton_(new PictureButton("startdownload.png")),
      loader_(this, list_, pages_, {QStringLiteral("该课程还没有课件"), {}}),
      wholeCourse_(new QPushButton(QStringLiteral("全部下载"), this)) {
    setObjectName("LessonListScreen");
    // Registers the title under the course key that queueDownload passes with each lesson.
    ql::LessonDownloads::shared().nameCourse(std::to_string(classId_), title.toStdString());
    wholeCourse_->setObjectName("wholeCourseDownload");
    wholeCourse_->setFont(Style::font(15, true));
    wholeCourse_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 18px; }")
                                    .arg(Style::orange().name()));
    wholeCourse_->hide();
    connect(wholeCourse_, &QPushButton::clicked, this, [this] { downloadWholeCourse(); });
    notes_->hide();
    connect(switch_, &SegmentedControl::selectedChanged, this, [this](int index) { showNotes(index == 1); });
    connect(notes_, &LessonNotesPanel::noteTapped, this, &LessonListScreen::playNote);

    // The last-studied line.
    auto* background = static_cast<QLabel*>(lastStudied_);
    background->setPixmap(Pictures::pixmap("my_Bg_02.png"));
    background->setScaledContents(true);
    auto* caption = new QLabel(QStringLiteral("上次学习："), lastStudied_);
    caption->setGeometry(10, 10, 200, 30);
    caption->setFont(Style::font(14, true));
    auto* goOn = new PictureButton("go_on_study.png", {}, lastStudied_);
    goOn->setObjectName("continueStudying");
    goOn->setGeometry(205, 28, 106, 42);
    connect(goOn, &QAbstractButton::clicked, this, [this] { continueStudying(); });
    lastStudiedTitle_->setTextFormat(Qt::PlainText);
    lastStudiedTitle_->setGeometry(10, 40, 180, 40);
    lastStudiedTitle_->setFont(Style::font(14, true));
    lastStudiedTitle_->setWordWrap(true);
    lastStudiedTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(Style::lastStudied().name()));
    // A stored record restores the lesson id and title; the line is shown only when both are set.
    if (auto record = ql::CourseStudyRecords::shared().recordOfCourse(classId_)) {
        currentPlayId_ = record->classLessonId;
        classLessonTitle_ = QString::fromStdString(record->classLessonTitle);
        lastStudiedTitle_->setText(classLessonTitle_);
    }
    showLastStudied(currentPlayId_ != 0 && !classLessonTitle_.isEmpty());

    list_->setModel(model_);
    list_->setItemDelegate(rows_);
    list_->setUniformItemSizes(true);
    // The swipe action queues in either mode, while a tap queues only in download mode and
    // otherwise plays.
    list_->setRowAction(QStringLiteral("加入下载"), [this](int row) { addToDownloads(row); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (downloadMode_) addToDownloads(index.row());
        else openLessonAt(index.row());
    });

    modeButton_->setFixedSize(47, 31);
    connect(modeButton_, &QAbstractButton::clicked, this, [this] { setDownloadMode(!downloadMode_); });

    auto& center = ql::NotificationCenter::defaultCenter();
    // Only a play started online by this screen sets playing_, so plays begun elsewhere are not
    // recorded here.
    observers_.push_back(center.addObserver("QLPlayLessonNotification", [this](const ql::Notification&) {
        if (playing_) lessonPlayed();
    }));
    // Any change to the download list rereads every row, while progress reports reread only the
    // lesson they name.
    downloadsListener_ = Downloads::shared().listen([this] { refreshDownloadStates(); });
    progressListener_ = Downloads::shared().listenProgress([this](const ql::VideoIds& ids) { refreshDownloadStates(ids); });
    loader_.addPage = [this](const ql::RecordList& records) { addPage(records); };
    // When the loader keeps fewer rows, the model is cut down to match.
    loader_.keepRows = [this](int rows) { model_->truncate(rows); };
    loader_.setStoredPages({.storedOn = {pages_.host()}});
    loader_.start();
}

LessonListScreen::~LessonListScreen() = default;

void LessonListScreen::resizeEvent(QResizeEvent*) {
    switch_->setGeometry(0, 0, width(), kSwitchHeight);
    notes_->setGeometry(0, kSwitchHeight, width(), height() - kSwitchHeight);
    lastStudied_->setGeometry(0, kSwitchHeight, width(), kLastStudiedHeight);
    layoutList();
    // The floating button exists only once a first page has arrived, hence the check.
    if (managerButton_) managerButton_->move(10, height() - 65);
    wholeCourse_->setGeometry(width() - 120, height() - 58, 110, 36);
}

void LessonListScreen::layoutList() {
    // The list starts under the switch, 37 points down, or 135 when the 98-point last-studied line
    // is shown.
    const int top = kSwitchHeight + (lastStudied_->isVisible() ? kLastStudiedHeight : 0);
    list_->setGeometry(0, top, width(), height() - top);
    // The background picture is scaled again to the list's new size on every layout.
    list_->setBackground(Pictures::scaled("main_00.png", list_->size()));
}

void LessonListScreen::showLastStudied(bool shown) {
    lastStudied_->setVisible(shown);
    layoutList();
}

// isHidden reads the state that was set, so the answer holds even while the screen itself is not
// on screen.
bool LessonListScreen::isLastStudiedShown() const { return !lastStudied_->isHidden(); }

void LessonListScreen::showNotes(bool shown) {
    notesShown_ = shown;
    // The control is set only when it differs, so a call coming from its own selectedChanged does
    // not set it again.
    if (switch_->selectedIndex() != (shown ? 1 : 0)) switch_->setSelectedIndex(shown ? 1 : 0);
    notes_->setVisible(shown);
    if (shown) notes_->raise();
    if (managerButton_) managerButton_->setVisible(!shown);
    // The whole-course button shows only in download mode and only over the lessons, never over
    // the notes.
    wholeCourse_->setVisible(downloadMode_ && !shown);
}

void LessonListScreen::playNote(const ql::LessonNote& note) {
    const auto& entries = model_->items();
    auto at = std::find_if(entries.begin(), entries.end(),
                           [&](const CourseLessonEntry& e) { return e.lesson.lessionsid == note.lessonId; });
    // A lesson on a page not loaded yet plays from the list the plan keeps of the course.
    std::optional<ql::CourseLesson> lesson =
        at != entries.end() ? std::optional(at->lesson) : ql::StudyPlan::shared().listedLesson(classId_, note.lessonId);
    // A lesson neither loaded nor listed, or one whose address is not a playable video, gives only
    // a notice.
    if (!lesson || !playableAddress(ql::textOf(lesson->fileurl))) return notice(QStringLiteral("该视频还没有数据!"), 2);
    // The note's position is the start time; play passes it on to the file player or the online
    // player.
    play(*lesson, note.position);
}

QString LessonListScreen::lastStudiedTitle() const { return lastStudiedTitle_->text(); }

void LessonListScreen::addPage(const ql::RecordList& records) {
    // The floating button is made on the first page only; later pages reuse it.
    if (!managerButton_) {
        managerButton_ = new FloatingButton("downloadMan.png", QPoint(10, height() - 65), this);
        managerButton_->setObjectName("downloadManagerButton");
        managerButton_->setAccessibleName(QStringLiteral("下载管理"));
        connect(managerButton_, &QAbstractButton::clicked, this, [this] { openDownloadManager(); });
    }
    setRightItem(modeButton_);
    // Only the first record is checked to tell a page of courses from a page of lessons.
    if (std::holds_alternative<ql::MyCourse>(records.front())) {
        // Courses where lessons belong: nothing here can be played, and the list stays as it is.
        notice(QStringLiteral("该视频还没有数据!"), 2);
        // Stopping the loader keeps further pages of courses from arriving.
        loader_.stop();
        return;
    }
    std::vector<CourseLessonEntry> entries;
    for (const auto& lesson : ql::recordsOf<ql::CourseLesson>(records))
        entries.push_back(entryOf(lesson));
    // Each entry reads its download state as it is added, so rows start out showing the right
    // mark.
    model_->append(entries);
}

void LessonListScreen::setDownloadMode(bool on) {
    downloadMode_ = on;
    setTitle(cutTitle(on ? QStringLiteral("点击课程下载") : navTitle_));
    modeButton_->setPictures(on ? "startdownload_done.png" : "startdownload.png");
    rows_->setDownloadMode(on);
    wholeCourse_->setVisible(on && !notesShown_);
    wholeCourse_->raise();
    // The delegate's mode changed without any model change, so the viewport is repainted by hand
    // to swap the icons.
    list_->viewport()->update();
}

void LessonListScreen::downloadWholeCourse() {
    // While a check is held a second tap is ignored; the holder is only let go once the check
    // reaches a final stage.
    if (wholeCourseCheck_) return;  // one question at a time
    // A duration of 0 keeps the notice up until wholeCourseChecked closes it.
    sizingNotice_ = OverlayNotice::show(window(), QStringLiteral("正在计算课程大小.."), 0);
    wholeCourseCheck_ = std::make_unique<ql::CourseDownload>(classUserId_, classId_, navTitle_.toStdString(),
                                                             [this] { wholeCourseChecked(); });
}

void LessonListScreen::wholeCourseChecked() {
    using Stage = ql::CourseDownload::Stage;
    // Once handed to the question below the check is no longer held here; its queueing tells too.
    if (!wholeCourseCheck_) return;
    const Stage stage = wholeCourseCheck_->stage();
    // Listing and sizing are still running, and Queued is reported after the question, so none of
    // them ends the check here.
    if (stage == Stage::Listing || stage == Stage::Sizing || stage == Stage::Queued) return;
    if (sizingNotice_) sizingNotice_->close();
    // The check is over: let it go from the queue, as it is calling this now.
    std::shared_ptr<ql::CourseDownload> check(wholeCourseCheck_.release());
    // The empty queued call holds a reference until the event loop runs it. The check is destroyed
    // then at the earliest, not inside its own callback.
    QMetaObject::invokeMethod(this, [check] {}, Qt::QueuedConnection);
    auto text = [](const std::string& s) { return QString::fromStdString(s); };
    switch (stage) {
    case Stage::AllThere: notice(QStringLiteral("本课程的课件都已在下载列表中"), 1.5); return;
    case Stage::Failed:
        Alert::show(window(), QString(), text(check->failure()), {QStringLiteral("好")}, 0, 0, {});
        return;
    default: break;
    }
    // For any other final stage the free space decides: a shortfall gives only the summary and
    // what is missing.
    if (!check->space().fits) {
        Alert::show(window(), QStringLiteral("空间不足"), text(check->summary() + "\n" + check->shortfall()),
                    {QStringLiteral("好")}, 0, 0, {});
        return;
    }
    QPointer<LessonListScreen> self(this);
    Alert::show(window(), text(check->question()), text(check->summary()), {QStringLiteral("取消"), QStringLiteral("下载")}, 0,
                0, [self, check](int index) {
                    if (index != 1) return;
                    const int queued = check->queueAll();
                    // The screen may have closed while the question was up; the queueing still
                    // ran, but nothing is shown.
                    if (!self) return;
                    self->notice(queued > 0 ? QStringLiteral("已加入下载 %1 课").arg(queued)
                                            : QStringLiteral("加入下载失败，请稍后重试"),
                                 1);
                    self->refreshDownloadStates();
                });
}

void LessonListScreen::openLessonAt(int row) {
    // Rows out of range are ignored.
    if (row < 0 || row >= model_->rowCount()) return;
    const ql::CourseLesson& lesson = model_->at(row).lesson;
    if (!playableAddress(ql::textOf(lesson.fileurl))) {
        notice(QStringLiteral("该视频还没有数据!"), 2);
        // An unplayable lesson turns the network activity indicator off, as nothing will load.
        ql::NetworkActivity::off();
        return;
    }
    play(lesson);
}

void LessonListScreen::play(const ql::CourseLesson& lesson, double startAt) {
    // What comes next is fetched while this one plays.
    ql::PreDownloads::shared().lessonPlaying(classUserId_, classId_, lesson.lessionsid, navTitle_.toStdString());
    const auto ids = ql::videoIdsOfLesson(lesson);
    // Without video ids the state counts as None and the lesson plays online.
    switch (ids ? Downloads::shared().state(*ids) : Downloads::State::None) {
    case Downloads::State::Finished:
        currentPlayId_ = lesson.lessionsid;
        classLessonTitle_ = titleOf(lesson);
        // The file path does not set playing_, as the player's closed signal records the play
        // instead of the notification.
        lastPlayed()[classId_] = lesson;
        playFile(QString::fromStdString(Downloads::shared().fileOf(*ids)->string()), lesson, startAt);
        return;
    case Downloads::State::Missing: {
        // The copy was downloaded but its file has gone: watch online, or fetch it again.
        QPointer<LessonListScreen> self(this);
        Alert::show(window(), QString(), QStringLiteral("本课程的下载文件已不在本机，可以在线观看或重新下载。"),
                    {QStringLiteral("在线观看"), QStringLiteral("重新下载")}, 0, 0, [self, lesson, startAt](int index) {
                        if (!self) return;
                        // Index 0 is "在线观看"; any other answer queues the lesson afresh, dropping
                        // the old copy first.
                        if (index == 0) return self->playOnline(lesson, startAt);
                        const auto result = queueDownload(lesson, self->classId_, true);
                        self->notice(result == Downloads::AddResult::Added ? QStringLiteral("成功加入下载")
                                                                           : QStringLiteral("加入下载失败，请稍后重试"),
                                     1);
                        self->refreshDownloadStates();
                    });
        return;
    }
    default:
        // Queued, Downloading, Paused, Failed and None all play online.
        playOnline(lesson, startAt);
    }
}

void LessonListScreen::playOnline(const ql::CourseLesson& lesson, double startAt) {
    currentPlayId_ = lesson.lessionsid;
    classLessonTitle_ = titleOf(lesson);
    lastPlayed()[classId_] = lesson;
    // Setting playing_ lets the play notification call lessonPlayed once the online player is
    // done.
    playing_ = true;
    // Without a navigation stack nothing opens, but the lesson is already remembered as the
    // current one.
    if (auto* stack = navigationStack()) stack->push(new LessonPlayerScreen(lesson, classId_, startAt), true);
}

void LessonListScreen::playFile(const QString& file, const ql::CourseLesson& lesson, double startAt) {
    auto* phone = qobject_cast<PhoneWindow*>(window());
    if (!phone) return;
    // The default start of -1 becomes 0 here, so the file plays from its beginning.
    auto* player = new LessonPlayer(phone, QUrl::fromLocalFile(file), titleOf(lesson), std::max(0.0, startAt));
    player->setNoteLesson(classId_, lesson.lessionsid, titleOf(lesson));
    // The QPointer lets both the first frame and closing call closeNotice, whichever comes first,
    // without touching a notice already gone.
    QPointer<OverlayNotice> preparing = OverlayNotice::show(phone, QStringLiteral("正在解析.."), 0);
    auto closeNotice = [preparing] {
        if (preparing) preparing->close();
    };
    connect(player, &LessonPlayer::firstFrameShown, this, closeNotice);
    connect(player, &LessonPlayer::closed, this, [this, closeNotice] {
        closeNotice();
        lessonPlayed();
    });
}

void LessonListScreen::lessonPlayed() {
    // Clearing playing_ keeps a later play notification from recording the same play twice.
    playing_ = false;
    ql::PlayRecord record;
    record.currentPlayID = classId_;
    record.classId = classId_;
    record.classLessonId = currentPlayId_;
    record.classLessonTitle = classLessonTitle_.toStdString();
    record.classLastPlayTime = ql::ClockTexts::nowText();
    // Whether the lesson was watched to its end comes from the per-lesson play record when there
    // is one; otherwise the record keeps its default.
    if (auto played = ql::LessonPlayRecords::shared().recordOfLesson(currentPlayId_))
        record.isPlayFinished = played->isPlayFinished;
    ql::CourseStudyRecords::shared().addPlayRecord(record);
    lastStudiedTitle_->setText(classLessonTitle_);
    showLastStudied(true);
    list_->viewport()->update();
}

void LessonListScreen::continueStudying() {
    const auto& entries = model_->items();
    auto at = std::find_if(entries.begin(), entries.end(),
                           [this](const CourseLessonEntry& e) { return e.lesson.lessionsid == currentPlayId_; });
    if (at == entries.end()) {
        // Not on the pages loaded so far: the lesson studied last plays again.
        auto known = lastPlayed().find(classId_);
        // The remembered lesson is used only when it is the one the line names; otherwise a notice
        // is shown.
        if (known != lastPlayed().end() && known->second.lessionsid == currentPlayId_) play(known->second);
        else notice(QStringLiteral("该视频还没有数据!"), 2);
        return;
    }
    // Watched to its end: on to the next lesson, when there is one; the last lesson plays again.
    auto played = ql::LessonPlayRecords::shared().recordOfLesson(currentPlayId_);
    // With lessons A, B, C loaded and B watched to its end, C plays; with C watched to its end, C
    // plays again; an unfinished B plays B.
    if (played && played->isPlayFinished && at + 1 != entries.end()) ++at;
    play(at->lesson);
}

void LessonListScreen::addToDownloads(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // A plain add never drops an old copy; only the missing-file question uses addAgain.
    switch (queueDownload(model_->at(row).lesson, classId_, false)) {
    case Downloads::AddResult::Added:
        notice(QStringLiteral("成功加入下载"), 1);
        // Only a new addition rereads the states; the other results change nothing to redraw.
        refreshDownloadStates();
        break;
    case Downloads::AddResult::AlreadyQueued: notice(QStringLiteral("已在下载列表中"), 0.5); break;
    case Downloads::AddResult::NoVideo: notice(QStringLiteral("该课程暂不支持下载"), 1); break;
    case Downloads::AddResult::NoAccount: notice(QStringLiteral("当前账号不能下载课程，请重新登录后再试"), 1.5); break;
    case Downloads::AddResult::Failed: notice(QStringLiteral("加入下载失败，请稍后重试"), 1); break;
    }
}

void LessonListScreen::refreshDownloadStates(const std::optional<ql::VideoIds>& only) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        const CourseLessonEntry& shown = model_->at(row);
        if (only) {
            const auto ids = ql::videoIdsOfLesson(shown.lesson);
            // Lessons match on both uid and vid; rows without ids never match.
            if (!ids || ids->uid != only->uid || ids->vid != only->vid) continue;
        }
        // entryOf is built from the row's lesson before set replaces the row, so the reference is
        // not read after the change.
        CourseLessonEntry entry = entryOf(shown.lesson);
        // Rows whose state and percent are unchanged are not set again, which spares redraws for
        // every progress report.
        if (entry.download == shown.download && entry.percent == shown.percent) continue;
        model_->set(row, std::move(entry));
    }
}

void LessonListScreen::openDownloadManager() {
    // With no navigator the button does nothing.
    if (auto* to = navigator()) to->open(this, Navigator::Place::Downloads);
}

void LessonListScreen::notice(const QString& text, double seconds) { OverlayNotice::show(window(), text, seconds); }

}  // namespace qlgui
