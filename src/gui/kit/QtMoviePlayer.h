#pragma once
// The media player of the app: QMediaPlayer with sound, its frames taken from a video sink so
// that a screen can draw them where and how it wants (also offscreen, for the tour).

#include "kit/MoviePlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace qlgui {

class QtMoviePlayer : public MoviePlayer {
    Q_OBJECT
public:
    explicit QtMoviePlayer(QObject* parent = nullptr);
    ~QtMoviePlayer() override;

    // Whether this machine has a multimedia backend to play anything with.
    static bool backendAvailable();

    void setSource(const QUrl& url, double startSeconds) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    void seek(double seconds) override;
    double position() const override;
    double duration() const override;
    void setRate(double rate) override;
    QImage frame() const override { return frame_; }

private:
    void end(int reason);

    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QVideoSink* sink_;
    QImage frame_;
    double start_ = 0;
    bool startApplied_ = true;
    bool ended_ = false;
};

}  // namespace qlgui
