#pragma once
// Waiting in widget tests: run the event loop until a condition holds or a deadline passes. A
// test that shows that something does NOT happen waits for a marker that comes after it would
// have (an event posted behind it, a later answer), never for a guessed stretch of time.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <memory>

namespace qltest {

inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Deletes what deleteLater() left behind.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the work pending in the event loop when called (events posted, zero-time timers started)
// and what that work sets off in turn, `generations` deep: markers queued behind each generation
// run after it. False if a marker never ran.
inline bool runPending(int generations = 3) {
    for (int i = 0; i < generations; ++i) {
        auto reached = std::make_shared<int>(0);
        QMetaObject::invokeMethod(
                QCoreApplication::instance(), [reached] { ++*reached; }, Qt::QueuedConnection);
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [reached, timer] {
            ++*reached;
            timer->deleteLater();
        });
        timer->start(0);
        if (!runUntil([&] { return *reached == 2; }, 10000)) return false;
    }
    flushDeletes();
    return true;
}

}  // namespace qltest
