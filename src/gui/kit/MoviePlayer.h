#pragma once
// The media player that lesson screens play through: one address or file, a start position, the
// position now, speed, the latest decoded frame to draw, and how playback ended. The app plays
// through the media engine, loaded with the first player (MediaModule); tests, which have no
// display for video, put a player they drive in its place through setFactory().

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

namespace qlgui {

class MoviePlayer : public QObject {
    Q_OBJECT
public:
    // How playback ended, as the lesson screens store it.
    enum FinishReason { Ended = 0, PlaybackError = 1, UserExited = 2 };

    using Factory = std::function<MoviePlayer*(QObject* parent)>;
    // A player from the factory: Qt Multimedia unless a test set another.
    static MoviePlayer* create(QObject* parent);
    static void setFactory(Factory factory);
    // Whether this machine has a multimedia backend to play anything with (loads the engine).
    static bool backendAvailable();

    using QObject::QObject;

    // Loads `url` (a network address or a local file) to start at `startSeconds` once it can.
    virtual void setSource(const QUrl& url, double startSeconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual void seek(double seconds) = 0;
    virtual double position() const = 0;  // seconds
    virtual double duration() const = 0;  // seconds; 0 until known
    virtual void setRate(double rate) = 0;
    // The latest decoded frame; null until the first.
    virtual QImage frame() const = 0;

signals:
    void frameChanged();
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void playingChanged(bool playing);
    // The media ended (Ended) or could not be played (PlaybackError). Emitted once per source.
    void finished(int reason);
};

}  // namespace qlgui
