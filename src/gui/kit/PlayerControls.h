#pragma once
// The controls laid over a playing video: a top bar with the done button and the title, and a
// bottom bar with play/pause, the elapsed time, a seek bar, the total time and the speed. They
// show what the movie player reports and ask it to change; they never decide how a play ends.

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace qlgui {

class MoviePlayer;

class PlayerControls : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRates[] = {0.75, 1.0, 1.25, 1.5, 2.0};
    static constexpr int kBarHeight = 40;

    PlayerControls(MoviePlayer* player, const QString& title, QWidget* parent);

    // Speed chosen by the user, kept across plays (preference "playbackRate").
    static double storedRate();
    double rate() const { return rate_; }
    void setRate(double rate);
    void nextRate();

    // "mm:ss", or "h:mm:ss" from an hour on.
    static QString timeText(double seconds);

    QPushButton* doneButton() const { return done_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* rateButton() const { return rateButton_; }
    QSlider* seekBar() const { return seek_; }
    QLabel* elapsedLabel() const { return elapsed_; }
    QLabel* totalLabel() const { return total_; }

signals:
    void doneTapped();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void showPosition(double seconds);
    void showDuration(double seconds);
    void showPlaying(bool playing);

    MoviePlayer* player_;
    QWidget* top_;
    QWidget* bottom_;
    QPushButton* done_;
    QLabel* title_;
    QToolButton* play_;
    QLabel* elapsed_;
    QSlider* seek_;
    QLabel* total_;
    QToolButton* rateButton_;
    double rate_ = 1.0;
};

}  // namespace qlgui
