/*
 * Plays a file in the lesson player inside a phone window and, once its first frame shows, prints
 * the time since the caller's clock started and the peak memory, then quits; only that frame sets
 * the exit status to 0.
 */
#include "diagnostics/PlayFile.h"

#include "courses/LessonPlayer.h"
#include "kit/MoviePlayer.h"
#include "kit/PhoneWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace qlgui::PlayFile {

int run(const QString& file, double playForSeconds, const QElapsedTimer& clock) {
    PhoneWindow window;
    window.show();
    // Text containing "://" is used as an address; anything else is taken as a local path and made
    // absolute.
    const QUrl source = file.contains("://") ? QUrl(file) : QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    auto* player = new LessonPlayer(&window, source, source.fileName());
    int status = 1;
    qint64 firstFrameMs = -1;
    auto report = [&] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld\n", static_cast<long long>(firstFrameMs));
        std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
        std::fflush(stdout);
        qApp->quit();
    };
    QObject::connect(player, &LessonPlayer::firstFrameShown, qApp, [&] {
        firstFrameMs = clock.elapsed();
        status = 0;
        // Zero or less reports at once; a value of 2.5 waits 2500 ms before reporting.
        if (playForSeconds <= 0) report();
        else QTimer::singleShot(static_cast<int>(playForSeconds * 1000), qApp, report);
    });
    QObject::connect(player->moviePlayer(), &MoviePlayer::finished, qApp, [&](int reason) {
        // An error quits without printing, so the status stays as it stood: 1 before any frame, 0
        // after one.
        if (reason == MoviePlayer::PlaybackError) {
            std::fprintf(stderr, "qinglan: %s does not play\n", qPrintable(file));
            qApp->quit();
        } else {
            report();
        }
    });
    QApplication::exec();
    return status;
}

}  // namespace qlgui::PlayFile
