// Opening the download manager over the logged-in user's list as it stands in the data folder:
// the time from the screen's creation to its list's first painted frame, with the main thread's
// processor time over the same span, the rows made for it, and the peak memory.
//
//   qinglan_download_manager_open --config CLIENT.json
//   -> "MS CPU_MS MADE COUNT" on stdout, "peak resident memory: N KB" on stderr

#include "BenchClient.h"
#include "database/LocalDatabase.h"
#include "download/DownloadManagerScreen.h"
#include "download/LessonDownloads.h"
#include "kit/ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace ql;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && ms < 0) {
            ms = clock.nsecsElapsed() / 1e6;
            cpuMs = threadCpuMs() - cpuStart;
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }
    QElapsedTimer clock;
    double cpuStart = 0, ms = -1, cpuMs = -1;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchClient client(argc, argv, "qinglan_download_manager_open");
    if (!client.ok()) return 2;
    LocalDatabase::shared();
    LessonDownloads::shared().restore();

    FirstPaint paint;
    QWidget frame;
    frame.resize(320, 548);
    frame.show();
    paint.clock.start();
    paint.cpuStart = threadCpuMs();
    auto* manager = new qlgui::DownloadManagerScreen(&frame);
    manager->resize(frame.size());
    manager->listView()->viewport()->installEventFilter(&paint);
    manager->show();
    app.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %.1f %d %d\n", paint.ms, paint.cpuMs, LessonDownloads::shared().madeCount(),
                LessonDownloads::shared().count());
    std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
    LessonDownloads::shared().dropAll();
    return 0;
}
