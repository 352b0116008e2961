// Flicks of a long list through its scroller, offscreen, recording every frame the window paints:
// how long the frame took to paint, and the interval since the frame before. A flick is what a
// finger does: a press, three moves 16 ms apart, a release, then the glide until the list rests.
//
//   qinglan_scrolling --config CLIENT.json news|lessons|downloads
//   -> "ROWS FRAMES PAINT_P50 PAINT_P99 PAINT_MAX INTERVAL_P50" (ms; frames after the first; the
//      interval between two frames of a glide, which at its slow end moves less than a point a frame)
//
// news: the news home (the script has the service send 200 news a page); lessons: the lesson list of course 10001
// (the script grows it to 200 lessons); downloads: the download manager over the user's rows.

#include "BenchClient.h"
#include "courses/LessonListScreen.h"
#include "database/LocalDatabase.h"
#include "download/DownloadManagerScreen.h"
#include "download/LessonDownloads.h"
#include "kit/ListView.h"
#include "news/NewsHomeScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScroller>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace ql;

namespace {

// Times each frame: a frame is the window's update request, in which every widget it repaints
// is painted.
class FrameClock : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        if (!recording || e->type() != QEvent::UpdateRequest || receiver != window) return QApplication::notify(receiver, e);
        const qint64 start = clock.nsecsElapsed();
        const bool handled = QApplication::notify(receiver, e);
        const qint64 end = clock.nsecsElapsed();
        paints.push_back((end - start) / 1e6);
        // Intervals are taken while the list moves by itself (the glide): while the finger rests
        // or the list lies still, nothing is due to be painted.
        const bool gliding = scroller && scroller->state() == QScroller::Scrolling;
        if (gliding && lastStart >= 0) intervals.push_back((start - lastStart) / 1e6);
        lastStart = gliding ? start : -1;
        return handled;
    }
    QWidget* window = nullptr;
    QScroller* scroller = nullptr;
    bool recording = false;
    QElapsedTimer clock;
    qint64 lastStart = -1;
    std::vector<double> paints, intervals;
};

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One flick: the finger moves `distance` points over 48 ms and lifts; returns once the glide ends.
void flick(QScroller* scroller, double distance) {
    QElapsedTimer t;
    t.start();
    const QPointF from(160, distance > 0 ? 380 : 80);
    scroller->handleInput(QScroller::InputPress, from, 0);
    for (int step = 1; step <= 3; ++step) {
        wait(16);
        scroller->handleInput(QScroller::InputMove, from - QPointF(0, distance * step / 3), t.elapsed());
    }
    scroller->handleInput(QScroller::InputRelease, from - QPointF(0, distance), t.elapsed());
    waitFor([&] { return scroller->state() == QScroller::Inactive; }, 10000);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    FrameClock app(argc, argv);
    const std::string which = argc == 4 ? argv[3] : "";
    BenchClient client(argc == 4 ? 3 : 0, argv, "qinglan_scrolling");
    if (!client.ok() || (which != "news" && which != "lessons" && which != "downloads")) {
        std::fprintf(stderr, "usage: qinglan_scrolling --config CLIENT.json news|lessons|downloads\n");
        return 2;
    }
    QWidget frame;
    frame.resize(320, 548);
    std::function<qlgui::ListView*()> listOf;  // a screen may build its list once shown
    if (which == "news") {
        auto* home = new qlgui::NewsHomeScreen(&frame);
        home->resize(frame.size());
        listOf = [home] { return home->listView(); };
    } else if (which == "lessons") {
        auto* lessons = new qlgui::LessonListScreen(QStringLiteral("课程"), 10001, 20261, false, &frame);
        lessons->resize(frame.size());
        listOf = [lessons] { return lessons->listView(); };
    } else {
        LocalDatabase::shared();
        LessonDownloads::shared().restore();
        auto* manager = new qlgui::DownloadManagerScreen(&frame);
        manager->resize(frame.size());
        listOf = [manager] { return manager->listView(); };
    }
    frame.show();
    qlgui::ListView* list = nullptr;
    const int wanted = which == "downloads" ? 1000 : 200;
    const auto rows = [&] { return list && list->model() ? list->model()->rowCount() : 0; };
    // Lists that come page by page are scrolled to their end until they hold what is wanted.
    for (int had = -1; (list = listOf()) && rows() > had && rows() < wanted;) {
        had = rows();
        list->scrollToBottom();
        waitFor([&] { return rows() > had; }, 5000);
    }
    if (!waitFor([&] { return (list = listOf()) && rows() >= wanted; }, 20000)) {
        std::fprintf(stderr, "qinglan_scrolling: the list has %d rows, not %d\n", rows(), wanted);
        return 1;
    }
    list->scrollToTop();
    wait(500);  // the rows' pictures and anything else the screen asks for first
    QScroller* scroller = QScroller::scroller(list->viewport());
    app.window = &frame;
    app.scroller = scroller;
    app.clock.start();
    app.recording = true;
    // Four flicks down and one back up.
    for (double distance : {240.0, 240.0, 240.0, 240.0, -240.0}) flick(scroller, distance);
    app.recording = false;
    if (app.paints.size() < 2) {
        std::fprintf(stderr, "qinglan_scrolling: the flicks painted %zu frames\n", app.paints.size());
        return 1;
    }
    // The first frame of the run may lay out what was not laid out before: it is left out.
    const std::vector<double> after(app.paints.begin() + 1, app.paints.end());
    std::printf("%d %zu %.2f %.2f %.2f %.2f\n", list->model()->rowCount(), after.size(), percentile(after, 0.5),
                percentile(after, 0.99), percentile(after, 1.0), percentile(app.intervals, 0.5));
    if (which == "downloads") LessonDownloads::shared().dropAll();
    return 0;
}
