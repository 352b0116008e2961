#pragma once
// A transient notice: a translucent dark rounded box with a short text in the middle of a
// view, optionally with an orange badge above the text. It shows after an optional delay,
// stays for its time and then deletes itself. It never takes touches from the view under it.
//
// One notice shows at a time in a window: a notice that comes while another shows waits its
// turn, and its time starts when it appears. A notice with the text of one showing or waiting
// takes that one's place instead of repeating it.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace qlgui {

class OverlayNotice : public QWidget {
    Q_OBJECT
public:
    // Shows `text` over `over` for `seconds` (0 or less: until close()), after `delaySeconds`.
    static OverlayNotice* show(QWidget* over, const QString& text, double seconds, bool orangeCustomView = false,
                               double delaySeconds = 0);
    // The notice shown now over `over`, or null; notices still waiting for their delay or
    // their turn do not count.
    static OverlayNotice* visible(QWidget* over);

    QString text() const { return text_; }
    bool hasOrangeView() const { return orange_; }
    // Hides and deletes the notice now; the next one waiting in its window shows.
    void close();

    ~OverlayNotice() override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Delayed, Waiting, Showing, Closed };

    OverlayNotice(QWidget* over, const QString& text, bool orange, int stayMs);
    QRect boxRect() const;
    // The delay is over: show now, wait for the notice showing, or replace the one like it.
    void arrive();
    void appear();
    // Notices of the window, other than closed ones.
    static QList<OverlayNotice*> noticesIn(QWidget* window);
    static void showNextIn(QWidget* window);

    QString text_;
    bool orange_;
    int stayMs_;
    State state_ = State::Delayed;
    quint64 order_;  // when it arrived: the turn it waits for
    QPointer<QWidget> window_;
    QTimer showTimer_, hideTimer_;
};

}  // namespace qlgui
