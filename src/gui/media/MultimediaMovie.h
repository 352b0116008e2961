#pragma once
// The media engine's player: QMediaPlayer with sound, its frames taken from a video sink so that a
// screen can draw them where and how it wants (also offscreen, for the tour).

#include "kit/MediaEngines.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace qlgui::media {

class MultimediaMovie : public Movie {
public:
    explicit MultimediaMovie(MovieEvents events);
    ~MultimediaMovie() override;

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

    MovieEvents events_;
    QObject owner_;  // parent of the Qt objects below, and the context of their connections
    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QVideoSink* sink_;
    QImage frame_;
    double start_ = 0;
    bool startApplied_ = true;
    bool ended_ = false;
};

}  // namespace qlgui::media
