#pragma once
// The measuring end of a cold start: installed on a widget, it waits for the widget's first paint,
// then (once that paint is done) prints the milliseconds since `clock` started on stdout, then a
// line `first-frame-epoch-ns N` with the wall clock (CLOCK_REALTIME) at that moment, so that a
// harness outside the process can time from just before it started the program, and the peak
// resident memory on stderr; and it quits the application. `qinglan --exit-after-first-frame`
// and the yardsticks of the start-up benchmark share it, so they measure alike.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <functional>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace qlgui {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!done_ && e->type() == QEvent::Paint) {
            done_ = true;
            QMetaObject::invokeMethod(qApp, [this] {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("%lld\nfirst-frame-epoch-ns %lld\n", static_cast<long long>(clock_.elapsed()),
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
                std::fflush(stdout);
                qApp->quit();
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(o, e);
    }

private:
    const QElapsedTimer& clock_;
    bool done_ = false;
};

// Runs `task` once `widget` has been painted the first time (right after that paint, behind
// whatever it set off: the frame's other widgets, the start's measure): for work at the start that
// must not hold the first frame up. Work that has not started when the application is asked to
// quit is left undone: an app on its way out builds nothing more.
inline void afterFirstPaint(QWidget* widget, std::function<void()> task) {
    class Watcher : public QObject {
    public:
        Watcher(QWidget* w, std::function<void()> t) : QObject(w), task_(std::move(t)) { w->installEventFilter(this); }
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == qApp) {
                if (e->type() == QEvent::Quit) task_ = nullptr;
            } else if (e->type() == QEvent::Paint) {
                o->removeEventFilter(this);
                qApp->installEventFilter(this);
                QMetaObject::invokeMethod(this, [this] {
                    // The task may take the widget, and this with it, away.
                    auto task = std::move(task_);
                    task_ = nullptr;
                    qApp->removeEventFilter(this);
                    deleteLater();
                    if (task) task();
                }, Qt::QueuedConnection);
            }
            return false;
        }

    private:
        std::function<void()> task_;
    };
    new Watcher(widget, std::move(task));
}

}  // namespace qlgui
