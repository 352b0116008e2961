#include "media/MultimediaMovie.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace qlgui::media {

namespace {
constexpr int kEnded = 0;
constexpr int kPlaybackError = 1;
}  // namespace

MultimediaMovie::MultimediaMovie(MovieEvents events)
    : events_(std::move(events)), player_(new QMediaPlayer(&owner_)), audio_(new QAudioOutput(&owner_)),
      sink_(new QVideoSink(&owner_)) {
    player_->setVideoSink(sink_);
    QObject::connect(sink_, &QVideoSink::videoFrameChanged, &owner_, [this](const QVideoFrame& frame) {
        if (!frame.isValid()) return;
        // The sound joins once the picture is there: opening the audio device first would hold
        // the first frame back by a tenth of a second or more, longer than the sound is missed.
        if (!player_->audioOutput()) player_->setAudioOutput(audio_);
        frame_ = frame.toImage();
        if (events_.frameChanged) events_.frameChanged();
    });
    QObject::connect(player_, &QMediaPlayer::positionChanged, &owner_, [this](qint64 ms) {
        if (events_.positionChanged) events_.positionChanged(ms / 1000.0);
    });
    QObject::connect(player_, &QMediaPlayer::durationChanged, &owner_, [this](qint64 ms) {
        if (events_.durationChanged) events_.durationChanged(ms / 1000.0);
    });
    QObject::connect(player_, &QMediaPlayer::playbackStateChanged, &owner_, [this](QMediaPlayer::PlaybackState state) {
        if (events_.playingChanged) events_.playingChanged(state == QMediaPlayer::PlayingState);
    });
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, &owner_, [this](QMediaPlayer::MediaStatus status) {
        // The start position is applied once the media can seek; before that a seek is lost.
        if (!startApplied_ && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) &&
            player_->isSeekable()) {
            startApplied_ = true;
            player_->setPosition(static_cast<qint64>(start_ * 1000));
        }
        if (status == QMediaPlayer::EndOfMedia) end(kEnded);
        if (status == QMediaPlayer::InvalidMedia) end(kPlaybackError);
    });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, &owner_, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError) end(kPlaybackError);
    });
}

bool MultimediaMovie::backendAvailable() {
    // The plugin folders are looked at before any player is made: where there is no backend at
    // all, some Qt versions end the process as the first player is made.
    const QStringList folders = QCoreApplication::libraryPaths();
    const bool installed = std::any_of(folders.begin(), folders.end(), [](const QString& folder) {
        return !QDir(folder + QStringLiteral("/multimedia")).entryList(QDir::Files).isEmpty();
    });
    return installed && QMediaPlayer().isAvailable();
}

MultimediaMovie::~MultimediaMovie() {
    // Stop before the sink and the output go, so that no frame arrives for a half-destroyed player.
    player_->stop();
    QObject::disconnect(sink_, nullptr, &owner_, nullptr);
}

void MultimediaMovie::setSource(const QUrl& url, double startSeconds) {
    start_ = startSeconds;
    startApplied_ = startSeconds <= 0;
    ended_ = false;
    frame_ = {};
    player_->setSource(url);
}

void MultimediaMovie::play() { player_->play(); }
void MultimediaMovie::pause() { player_->pause(); }
bool MultimediaMovie::isPlaying() const { return player_->playbackState() == QMediaPlayer::PlayingState; }
void MultimediaMovie::seek(double seconds) { player_->setPosition(static_cast<qint64>(seconds * 1000)); }
double MultimediaMovie::position() const { return player_->position() / 1000.0; }
double MultimediaMovie::duration() const { return player_->duration() / 1000.0; }
void MultimediaMovie::setRate(double rate) { player_->setPlaybackRate(rate); }

void MultimediaMovie::end(int reason) {
    if (ended_) return;
    ended_ = true;
    if (events_.finished) events_.finished(reason);
}

}  // namespace qlgui::media
