/*
 * Plays one lesson full screen over the phone window, painting each decoded frame itself under the
 * controls and the optional note button. Both constructors run start, which wires the movie
 * player's signals, turns the window to landscape and begins playback. end runs once, whether from
 * done, Escape or the player's finished signal: it turns the window upright, reports the reason
 * and position to the playback record or to filePlayEnded, and deletes the widget. writeNote
 * pauses playback while a NoteEditor is open and resumes it after a save or a cancel.
 */
#include "courses/LessonPlayer.h"

#include "courses/LessonPlayback.h"
#include "courses/NoteEditor.h"
#include "kit/MoviePlayer.h"
#include "kit/PhoneWindow.h"
#include "kit/Pictures.h"
#include "kit/PlayerControls.h"
#include "kit/OverlayNotice.h"
#include "kit/Style.h"
#include "study/LessonNotes.h"

#include <QKeyEvent>
#include <QPainter>

namespace qlgui {

namespace {

// Controls hide by themselves after this long while the lesson plays.
constexpr int kControlsShownMs = 4000;
// The arrow keys move by this many seconds; Left stops at 0, while Right has no cap here.
constexpr int kSeekStepSeconds = 10;

}  // namespace

// playback_ is already set when the body calls start, because members are initialised before the
// body runs.
LessonPlayer::LessonPlayer(PhoneWindow* window, std::unique_ptr<ql::LessonPlayback> playback)
    : QWidget(window), window_(window), playback_(std::move(playback)), player_(MoviePlayer::create(this)) {
    start(QUrl(QString::fromStdString(playback_->address())), playback_->startPosition(),
          QString::fromStdString(playback_->title()));
}

// There is no playback_ here, so end reports through filePlayEnded with noteLessonId_, which stays
// 0 unless setNoteLesson ran.
LessonPlayer::LessonPlayer(PhoneWindow* window, const QUrl& source, const QString& title, double start)
    : QWidget(window), window_(window), player_(MoviePlayer::create(this)) {
    this->start(source, start, title);
}

void LessonPlayer::setNoteLesson(int classId, int lessonId, const QString& title) {
    noteClassId_ = classId;
    noteLessonId_ = lessonId;
    noteTitle_ = title;
    // A second call updates the ids and title but keeps the button already made.
    if (!noteButton_) {
        noteButton_ = new QPushButton(QStringLiteral("笔记"), this);
        noteButton_->setObjectName("noteButton");
        noteButton_->setFont(Style::font(14, true));
        noteButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(0,0,0,150); border: 1px solid "
                                                  "rgba(255,255,255,160); border-radius: 6px; }"));
        connect(noteButton_, &QPushButton::clicked, this, [this] { writeNote(); });
    }
    // The resize logic runs by hand so that a new button is placed at once, and its visibility
    // follows the controls.
    resizeEvent(nullptr);
    noteButton_->setVisible(controls_->isVisible());
}

NoteEditor* LessonPlayer::writeNote() {
    // Without setNoteLesson, noteLessonId_ is 0 and no editor opens; a call while an editor is
    // open returns that same editor.
    if (!noteLessonId_) return nullptr;
    if (editor_) return editor_;
    // The time is read before pausing, and the finished handler captures it, so the note keeps
    // this time.
    const double at = player_->position();
    player_->pause();
    // The timer is stopped so the controls are not hidden while the editor is up.
    hideControls_.stop();
    editor_ = new NoteEditor(at, this);
    editor_->setGeometry(rect());
    editor_->show();
    editor_->raise();
    connect(editor_, &NoteEditor::finished, this, [this, at](const QString& text) {
        // A null string means cancel: nothing is stored or announced, but the editor is still
        // removed and play resumes.
        if (!text.isNull()) {
            const bool kept = ql::LessonNotes::shared()
                                  .add(noteClassId_, noteLessonId_, noteTitle_.toStdString(), at, text.toStdString())
                                  .has_value();
            OverlayNotice::show(window_, kept ? QStringLiteral("笔记已保存") : QStringLiteral("笔记没有保存"), 1);
        }
        // The editor is removed with deleteLater, not delete, because this code runs inside the
        // editor's own finished emission.
        editor_->deleteLater();
        editor_ = nullptr;
        setFocus();
        player_->play();
    });
    return editor_;
}

void LessonPlayer::start(const QUrl& source, double start, const QString& title) {
    setObjectName("LessonPlayer");
    setFocusPolicy(Qt::StrongFocus);
    controls_ = new PlayerControls(player_, title, this);
    connect(controls_, &PlayerControls::doneTapped, this, &LessonPlayer::done);
    connect(player_, &MoviePlayer::finished, this, &LessonPlayer::end);
    connect(player_, &MoviePlayer::frameChanged, this, [this] {
        update();
        if (firstFrame_) return;
        firstFrame_ = true;
        emit firstFrameShown();
    });
    connect(player_, &MoviePlayer::playingChanged, this, [this](bool playing) {
        if (playing && controls_->isVisible()) hideControls_.start();
    });
    hideControls_.setSingleShot(true);
    hideControls_.setInterval(kControlsShownMs);
    connect(&hideControls_, &QTimer::timeout, this, [this] {
        if (player_->isPlaying()) setControlsShown(false);
    });

    window_->setLandscape(true);
    setGeometry(0, Style::kStatusBarHeight, window_->width(), window_->height() - Style::kStatusBarHeight);
    show();
    raise();
    setFocus();
    player_->setSource(source, start);
    player_->play();
}

LessonPlayer::~LessonPlayer() = default;

void LessonPlayer::done() { end(MoviePlayer::UserExited); }

void LessonPlayer::end(int reason) {
    // ended_ stops a second end, such as done after the media's finished signal, which would
    // report twice and queue a second deleteLater.
    if (ended_) return;
    ended_ = true;
    // The position is read before pausing so the report gives the point where play stopped.
    const double position = player_->position();
    player_->pause();
    hide();
    // Upright first, so that the screens the end brings back lay out in portrait.
    window_->setLandscape(false);
    if (playback_) playback_->finish(reason, position);
    else ql::LessonPlayback::filePlayEnded(noteLessonId_, reason, position);
    emit closed();
    deleteLater();
}

void LessonPlayer::setControlsShown(bool shown) {
    controls_->setVisible(shown);
    if (noteButton_) noteButton_->setVisible(shown);
    // The timer runs only while playing, so controls shown on a paused lesson stay up until the
    // user taps.
    if (shown && player_->isPlaying()) hideControls_.start();
    else hideControls_.stop();
}

void LessonPlayer::resizeEvent(QResizeEvent*) {
    controls_->setGeometry(rect());
    // Under the top bar at the right, clear of the controls' own buttons.
    if (noteButton_) noteButton_->setGeometry(width() - 70, PlayerControls::kBarHeight + 12, 58, 32);
    if (noteButton_) noteButton_->raise();
    if (editor_) editor_->setGeometry(rect());
}

void LessonPlayer::mousePressEvent(QMouseEvent*) {
    // Taps are ignored while the note editor is open, so the controls do not toggle under it.
    if (!editor_) setControlsShown(!controls_->isVisible());
}

void LessonPlayer::keyPressEvent(QKeyEvent* event) {
    // While a note is being written, keys go to the default handler, so Space and the arrows do
    // not drive playback.
    if (editor_) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Space: player_->isPlaying() ? player_->pause() : player_->play(); break;
    case Qt::Key_Left: player_->seek(std::max(0.0, player_->position() - kSeekStepSeconds)); break;
    case Qt::Key_Right: player_->seek(player_->position() + kSeekStepSeconds); break;
    // This returns before setControlsShown because the player is ending.
    case Qt::Key_Escape: done(); return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Any handled key shows the controls and restarts their hide timer.
    setControlsShown(true);
}

void LessonPlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage frame = player_->frame();
    if (frame.isNull()) return paintLoading(p);
    // The picture fills the screen; what does not fit is cut off equally on both sides.
    const QSize filled = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // For example, a 640×360 frame on an 800×400 widget scales to 800×450 and is drawn at y = -25,
    // which cuts 25 points from the top and 25 from the bottom.
    const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame);
}

// This is drawn only while player_->frame() is null, before the first frame arrives.
void LessonPlayer::paintLoading(QPainter& p) {
    // The loading picture is 480 × 320, centred: the backdrop at its natural size, the small logo
    // and the text.
    p.translate((width() - 480) / 2, (height() - 320) / 2);
    p.drawPixmap(0, 0, Pictures::pixmap("logo.png"));
    p.drawPixmap(QRect(116, 80, 236, 84), Pictures::pixmap("logo_small_2.png"));
    p.setPen(Qt::white);
    p.setFont(Style::font(14));
    p.drawText(QRect(94, 190, 300, 20), Qt::AlignCenter, QStringLiteral("视频正在加载中...."));
}

}  // namespace qlgui
