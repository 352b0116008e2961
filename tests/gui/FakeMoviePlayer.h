#pragma once
// A movie player the tests drive, in place of Qt Multimedia (the tests have no display for
// video): they hand it frames, move its position and end its playback with a reason.

#include "kit/MoviePlayer.h"

namespace qltest {

class FakeMoviePlayer : public qlgui::MoviePlayer {
public:
    // The player the last screen made, while it lives.
    static inline FakeMoviePlayer* last = nullptr;
    static void install() {
        qlgui::MoviePlayer::setFactory([](QObject* parent) { return new FakeMoviePlayer(parent); });
    }
    static void uninstall() { qlgui::MoviePlayer::setFactory({}); }

    explicit FakeMoviePlayer(QObject* parent) : MoviePlayer(parent) { last = this; }
    ~FakeMoviePlayer() override {
        if (last == this) last = nullptr;
    }

    void setSource(const QUrl& url, double startSeconds) override {
        source = url;
        position_ = startSeconds;
    }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    bool isPlaying() const override { return playing_; }
    void seek(double seconds) override {
        position_ = seconds;
        emit positionChanged(seconds);
    }
    double position() const override { return position_; }
    double duration() const override { return 1800; }
    void setRate(double r) override { rate = r; }
    QImage frame() const override { return frame_; }

    // Driving it.
    void showFrame(QColor colour = Qt::darkGreen) {
        frame_ = QImage(480, 270, QImage::Format_RGB32);
        frame_.fill(colour);
        emit frameChanged();
    }
    void end(int reason) { emit finished(reason); }

    QUrl source;
    double rate = 1.0;

private:
    void setPlaying(bool playing) {
        playing_ = playing;
        emit playingChanged(playing);
    }
    bool playing_ = false;
    double position_ = 0;
    QImage frame_;
};

}  // namespace qltest
