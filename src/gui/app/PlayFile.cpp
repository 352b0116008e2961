/*
 * Plays one lesson file in a phone window and reports its start-up cost. When the first frame
 * appears, it prints the milliseconds since `clock` started to stdout and the peak resident memory
 * to stderr, then quits.
 */
#include "app/PlayFile.h"

#include "courses/LessonPlayer.h"
#include "kit/MoviePlayer.h"
#include "kit/PhoneWindow.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <sys/resource.h>

namespace qlgui::PlayFile {

int run(const QString& file, const QElapsedTimer& clock) {
    PhoneWindow window;
    window.show();
    auto* player = new LessonPlayer(&window, QFileInfo(file).absoluteFilePath(), QFileInfo(file).fileName());
    // Only the first-frame handler sets this to 0, so a file that finishes or fails before showing
    // a frame exits with 1.
    int status = 1;
    QObject::connect(player, &LessonPlayer::firstFrameShown, qApp, [&] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
        std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
        std::fflush(stdout);
        status = 0;
        qApp->quit();
    });
    QObject::connect(player->moviePlayer(), &MoviePlayer::finished, qApp, [&](int reason) {
        if (reason == MoviePlayer::PlaybackError) std::fprintf(stderr, "qinglan: %s does not play\n", qPrintable(file));
        qApp->quit();
    });
    QApplication::exec();
    return status;
}

}  // namespace qlgui::PlayFile
