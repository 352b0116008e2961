#include "kit/QtMoviePlayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace qlgui {

QtMoviePlayer::QtMoviePlayer(QObject* parent)
    : MoviePlayer(parent), player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)), sink_(new QVideoSink(this)) {
    player_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid()) return;
        // The sound joins once the picture is there: opening the audio device first would hold
        // the first frame back by a tenth of a second or more, longer than the sound is missed.
        if (!player_->audioOutput()) player_->setAudioOutput(audio_);
        frame_ = frame.toImage();
        emit frameChanged();
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { emit positionChanged(ms / 1000.0); });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) { emit durationChanged(ms / 1000.0); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { emit playingChanged(state == QMediaPlayer::PlayingState); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // The start position is applied once the media can seek; before that a seek is lost.
        if (!startApplied_ && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) &&
            player_->isSeekable()) {
            startApplied_ = true;
            player_->setPosition(static_cast<qint64>(start_ * 1000));
        }
        if (status == QMediaPlayer::EndOfMedia) end(Ended);
        if (status == QMediaPlayer::InvalidMedia) end(PlaybackError);
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError) end(PlaybackError);
    });
}

bool QtMoviePlayer::backendAvailable() {
    // The plugin folders are looked at before any player is made: where there is no backend at
    // all, some Qt versions end the process as the first player is made.
    const QStringList folders = QCoreApplication::libraryPaths();
    const bool installed = std::any_of(folders.begin(), folders.end(), [](const QString& folder) {
        return !QDir(folder + QStringLiteral("/multimedia")).entryList(QDir::Files).isEmpty();
    });
    return installed && QMediaPlayer().isAvailable();
}

QtMoviePlayer::~QtMoviePlayer() {
    // Stop before the sink and the output go, so that no frame arrives for a half-destroyed player.
    player_->stop();
}

void QtMoviePlayer::setSource(const QUrl& url, double startSeconds) {
    start_ = startSeconds;
    startApplied_ = startSeconds <= 0;
    ended_ = false;
    frame_ = {};
    player_->setSource(url);
}

void QtMoviePlayer::play() { player_->play(); }
void QtMoviePlayer::pause() { player_->pause(); }
bool QtMoviePlayer::isPlaying() const { return player_->playbackState() == QMediaPlayer::PlayingState; }
void QtMoviePlayer::seek(double seconds) { player_->setPosition(static_cast<qint64>(seconds * 1000)); }
double QtMoviePlayer::position() const { return player_->position() / 1000.0; }
double QtMoviePlayer::duration() const { return player_->duration() / 1000.0; }
void QtMoviePlayer::setRate(double rate) { player_->setPlaybackRate(rate); }

void QtMoviePlayer::end(int reason) {
    if (ended_) return;
    ended_ = true;
    emit finished(reason);
}

}  // namespace qlgui
