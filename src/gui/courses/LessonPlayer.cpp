#include "courses/LessonPlayer.h"

#include "courses/LessonPlayback.h"
#include "kit/MoviePlayer.h"
#include "kit/PhoneWindow.h"
#include "kit/Pictures.h"
#include "kit/PlayerControls.h"
#include "kit/Style.h"

#include <QKeyEvent>
#include <QPainter>

namespace qlgui {

namespace {

// Controls hide by themselves after this long while the lesson plays.
constexpr int kControlsShownMs = 4000;
constexpr int kSeekStepSeconds = 10;

}  // namespace

LessonPlayer::LessonPlayer(PhoneWindow* window, std::unique_ptr<ql::LessonPlayback> playback)
    : QWidget(window), window_(window), playback_(std::move(playback)), player_(MoviePlayer::create(this)) {
    start(QUrl(QString::fromStdString(playback_->address())), playback_->startPosition(),
          QString::fromStdString(playback_->title()));
}

LessonPlayer::LessonPlayer(PhoneWindow* window, const QUrl& source, const QString& title)
    : QWidget(window), window_(window), player_(MoviePlayer::create(this)) {
    start(source, 0, title);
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
    if (ended_) return;
    ended_ = true;
    const double position = player_->position();
    player_->pause();
    hide();
    // Upright first, so that the screens the end brings back lay out in portrait.
    window_->setLandscape(false);
    if (playback_) playback_->finish(reason, position);
    emit closed();
    deleteLater();
}

void LessonPlayer::setControlsShown(bool shown) {
    controls_->setVisible(shown);
    if (shown && player_->isPlaying()) hideControls_.start();
    else hideControls_.stop();
}

void LessonPlayer::resizeEvent(QResizeEvent*) { controls_->setGeometry(rect()); }

void LessonPlayer::mousePressEvent(QMouseEvent*) { setControlsShown(!controls_->isVisible()); }

void LessonPlayer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space: player_->isPlaying() ? player_->pause() : player_->play(); break;
    case Qt::Key_Left: player_->seek(std::max(0.0, player_->position() - kSeekStepSeconds)); break;
    case Qt::Key_Right: player_->seek(player_->position() + kSeekStepSeconds); break;
    case Qt::Key_Escape: done(); return;
    default: QWidget::keyPressEvent(event); return;
    }
    setControlsShown(true);
}

void LessonPlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage frame = player_->frame();
    if (frame.isNull()) return paintLoading(p);
    // The picture fills the screen; what does not fit is cut off equally on both sides.
    const QSize filled = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame);
}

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
