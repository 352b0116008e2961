#pragma once
// Gestures in widget tests, as a finger gives them through the left mouse button. As on a real
// screen, the whole gesture goes to the widget under the press (the press grabs the mouse), and a
// scroller moves the content once per frame, so the moves are spread over time as a hand's are.
// Points are in the coordinates of the widget the gesture is made on.

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "GuiWait.h"

namespace qltest {

// Lets the event loop run for `ms` milliseconds of the gesture.
inline void gestureTime(int ms) {
    QElapsedTimer gap;
    gap.start();
    runUntil([&] { return gap.elapsed() >= ms; });
}

// A finger put down on `on` at `at`.
class Finger {
public:
    Finger(QWidget* on, QPoint at) : on_(on), at_(at), target_(on->childAt(at) ? on->childAt(at) : on) {
        QTest::mousePress(target_, Qt::LeftButton, {}, local(at));
    }
    // Moves to `to` in `steps` moves, `stepMs` apart.
    void moveTo(QPoint to, int steps = 10, int stepMs = 20) {
        const QPoint from = at_;
        for (int i = 1; i <= steps; ++i) {
            gestureTime(stepMs);
            at_ = from + (to - from) * i / steps;
            if (target_) QTest::mouseMove(target_, local(at_));
        }
    }
    // Lifted where it is, after holding still for a moment unless it is flicked off.
    void lift(bool stillFirst = true) {
        if (stillFirst) gestureTime(120);
        if (target_) QTest::mouseRelease(target_, Qt::LeftButton, {}, local(at_));
    }

private:
    QPoint local(QPoint p) const { return target_ ? target_->mapFrom(on_, p) : p; }

    QWidget* on_;
    QPoint at_;
    QPointer<QWidget> target_;
};

// A slow drag: the content follows the finger and stops with it.
inline void drag(QWidget* on, QPoint from, QPoint to, int steps = 10) {
    Finger finger(on, from);
    finger.moveTo(to, steps);
    finger.lift();
}

// A quick drag let go while moving: the content glides on.
inline void flick(QWidget* on, QPoint from, QPoint to) {
    Finger finger(on, from);
    finger.moveTo(to, 6, 12);
    finger.lift(false);
}

// A tap on the text at the start of `view`'s page (where a test puts its link).
inline void tapFirstLink(QTextEdit* view) {
    QTextCursor cursor(view->document());
    cursor.setPosition(1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
}

}  // namespace qltest
