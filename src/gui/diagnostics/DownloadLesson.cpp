#include "diagnostics/DownloadLesson.h"

#include "database/LessonStore.h"
#include "diagnostics/ScratchHome.h"
#include "download/DownloadManagerScreen.h"
#include "download/LessonDownloads.h"
#include "kit/NavigationStack.h"
#include "kit/PhoneWindow.h"
#include "platform/Preferences.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace qlgui::DownloadLesson {

namespace {

double threadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Queues the lesson for `user` as downloading, not started yet: the manager's opening starts it.
std::shared_ptr<ql::DownloadRow> queueLesson(const Lesson& lesson, const std::string& user) {
    const ql::DownloadRecord record{user, lesson.vid, lesson.uid, lesson.vid, ql::DownloadStatus::Queued, "0", "0", "0"};
    if (!ql::LessonStore().addDownload(record.uid, record.vid, record.userId, record.status, record.title, record.classid))
        return nullptr;
    return ql::LessonDownloads::shared().adopt(record);
}

}  // namespace

int run(const std::vector<Lesson>& lessons) {
    // Every run downloads afresh, in a data folder of its own, as a logged-in user of its own.
    ScratchHome home;
    if (!home.isValid()) {
        std::fprintf(stderr, "qinglan: cannot make a scratch data folder for the downloads\n");
        return 1;
    }
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("userid", "local");
    prefs.setObject("True_userid", "0");
    const std::string user = prefs.stringForKey("True_userid");
    auto& downloads = ql::LessonDownloads::shared();
    for (const auto& lesson : lessons) {
        if (!queueLesson(lesson, user)) {
            std::fprintf(stderr, "qinglan: cannot queue %s/%s\n", lesson.uid.c_str(), lesson.vid.c_str());
            return 1;
        }
    }

    PhoneWindow window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    auto* stack = new NavigationStack();
    window.setContent(stack);
    QElapsedTimer clock;
    clock.start();
    const double cpuAtOpening = threadCpuMs();
    // Opening the manager starts every row queued as downloading.
    stack->push(new DownloadManagerScreen(), false);
    // Its first frame (fonts, pictures) is the opening's cost, not the downloads': the main
    // thread's share of the downloads is counted from there.
    QApplication::processEvents();
    const double cpuBefore = threadCpuMs();
    std::fprintf(stderr, "opening the manager: %.0f ms of the main thread\n", cpuBefore - cpuAtOpening);

    int status = 1;
    auto check = [&] {
        bool done = true;
        for (const auto& row : downloads.rows()) {
            if (row->state() == ql::DownloadStatus::Finished) continue;
            done = false;
            if (!row->download().isRunning()) {
                const auto& error = row->download().lastError();
                std::fprintf(stderr, "qinglan: %s stopped: %s\n", row->record().vid.c_str(),
                             error.empty() ? "paused" : error.c_str());
                qApp->quit();
                return;
            }
        }
        if (!done || status == 0) return;
        const qint64 ms = clock.elapsed();
        const double cpu = threadCpuMs() - cpuBefore;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld\n", static_cast<long long>(ms));
        std::fprintf(stderr, "main thread cpu: %.0f ms (%.1f %% of the downloads, after the first frame)\n", cpu,
                     ms > 0 ? cpu * 100.0 / static_cast<double>(ms) : 0.0);
        std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
        std::fflush(stdout);
        status = 0;
        qApp->quit();
    };
    // A finished download says so at once; one that stopped is found by looking now and then.
    auto finished = downloads.listen(check);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, qApp, check);
    watch.start(100);
    QApplication::exec();
    downloads.dropAll();
    return status;
}

}  // namespace qlgui::DownloadLesson
