/*
 * Makes the lesson screens' media players. create() returns the test factory's player when one is
 * set; otherwise it returns a player that forwards each call to a movie made by the media engine
 * and re-emits the engine's callbacks as its own signals. The engine comes from MediaModule, so
 * the first player made loads the module. When that fails, the player holds no movie and answers
 * every query with false, zero or a null image.
 */
#include "kit/MoviePlayer.h"

#include "kit/MediaModule.h"

#include <QTimer>

namespace qlgui {

namespace {

// A function-local static, made on first use; an empty std::function means no test factory is set.
MoviePlayer::Factory& factory() {
    static MoviePlayer::Factory f;
    return f;
}

// The media engine's player behind the app's interface. Without the module nothing plays: every
// source ends at once as one that could not be played, as a broken file would.
class EngineMoviePlayer : public MoviePlayer {
public:
    // movie_ stays null when the module cannot be loaded. Every method below checks it.
    explicit EngineMoviePlayer(QObject* parent) : MoviePlayer(parent) {
        media::Engines* engines = MediaModule::engines();
        if (!engines) return;
        media::MovieEvents events;
        events.frameChanged = [this] { emit frameChanged(); };
        events.positionChanged = [this](double s) { emit positionChanged(s); };
        events.durationChanged = [this](double s) { emit durationChanged(s); };
        events.playingChanged = [this](bool playing) { emit playingChanged(playing); };
        events.finished = [this](int reason) { emit finished(reason); };
        movie_ = engines->makeMovie(std::move(events));
    }
    // With no movie, finished(PlaybackError) is emitted from the event loop rather than inside
    // this call, so a caller that connects to finished after setSource still receives it.
    void setSource(const QUrl& url, double startSeconds) override {
        if (movie_) movie_->setSource(url, startSeconds);
        else QTimer::singleShot(0, this, [this] { emit finished(PlaybackError); });
    }
    void play() override {
        if (movie_) movie_->play();
    }
    void pause() override {
        if (movie_) movie_->pause();
    }
    bool isPlaying() const override { return movie_ && movie_->isPlaying(); }
    void seek(double seconds) override {
        if (movie_) movie_->seek(seconds);
    }
    double position() const override { return movie_ ? movie_->position() : 0; }
    double duration() const override { return movie_ ? movie_->duration() : 0; }
    void setRate(double rate) override {
        if (movie_) movie_->setRate(rate);
    }
    QImage frame() const override { return movie_ ? movie_->frame() : QImage(); }

private:
    std::unique_ptr<media::Movie> movie_;
};

}  // namespace

MoviePlayer* MoviePlayer::create(QObject* parent) {
    // A set factory replaces the engine player entirely; whatever it returns is handed back as is.
    if (factory()) return factory()(parent);
    return new EngineMoviePlayer(parent);
}

void MoviePlayer::setFactory(Factory f) { factory() = std::move(f); }

// Loads the module if no load has been tried yet; a module that cannot be loaded reads as no
// backend.
bool MoviePlayer::backendAvailable() {
    media::Engines* engines = MediaModule::engines();
    return engines && engines->movieBackendAvailable();
}

}  // namespace qlgui
