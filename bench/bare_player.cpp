// The yardstick for the lesson player's start: a QMediaPlayer playing a file into a QVideoSink,
// exiting on its first decoded frame and printing the milliseconds it took (stdout) and its peak
// resident memory (stderr), as `qinglan --play-file FILE` does.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qinglan_bare_player FILE\n");
        return 2;
    }
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &app, [&](const QVideoFrame& frame) {
        if (!frame.isValid()) return;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
        std::fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
        std::fflush(stdout);
        app.exit(0);
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &app, [&](QMediaPlayer::Error, const QString& message) {
        std::fprintf(stderr, "qinglan_bare_player: %s\n", qPrintable(message));
        app.exit(1);
    });
    player.setSource(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath()));
    player.play();
    return app.exec();
}
