#pragma once
// Gestures in widget tests, as a finger gives them through the left mouse button. A scroller
// moves the content once per frame, so the moves of a drag are spread over time as a hand's are.

#include <QElapsedTimer>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "GuiWait.h"

namespace qltest {

// Lets the event loop run for `ms` milliseconds of the gesture.
inline void gestureTime(int ms) {
    QElapsedTimer gap;
    gap.start();
    runUntil([&] { return gap.elapsed() >= ms; });
}

// A finger already down moves from `from` to `to` in `steps` moves, `stepMs` apart.
inline void moveHeld(QWidget* widget, QPoint from, QPoint to, int steps = 10, int stepMs = 20) {
    for (int i = 1; i <= steps; ++i) {
        gestureTime(stepMs);
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    }
}

// A press at `from` and the moves to `to`; the finger stays down.
inline void dragAndHold(QWidget* widget, QPoint from, QPoint to, int steps = 10, int stepMs = 20) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    moveHeld(widget, from, to, steps, stepMs);
}

// The finger held still for a moment, then lifted at `at`.
inline void lift(QWidget* widget, QPoint at) {
    gestureTime(120);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// A slow drag: the content follows the finger and stops with it.
inline void drag(QWidget* widget, QPoint from, QPoint to, int steps = 10) {
    dragAndHold(widget, from, to, steps);
    lift(widget, to);
}

// A quick drag let go while moving: the content glides on.
inline void flick(QWidget* widget, QPoint from, QPoint to, int steps = 6) {
    dragAndHold(widget, from, to, steps, 12);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

}  // namespace qltest
