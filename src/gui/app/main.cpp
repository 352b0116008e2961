// qinglan: the phone client. `qinglan [--config FILE]` opens the phone window against the
// configured service; `--tour DIR` renders the main screens to PNG files in DIR instead;
// `--exit-after-first-frame` prints how long the first frame took and quits; `--play-file FILE`
// plays a lesson file and quits on its first frame; `--download-lesson UID VID` downloads a lesson
// with the download manager open and quits when it has finished; `--open-course-details NUMBER`
// opens a course's details and quits once its first page is drawn; `--open-url URL` opens the app
// with an address of its scheme (the payment client's result). One client runs per data folder: a
// second one brings the first to the front, hands it such an address, and exits.

#include "app/App.h"
#include "database/LocalDatabase.h"
#include "diagnostics/DownloadLesson.h"
#include "diagnostics/OpenCourseDetails.h"
#include "diagnostics/PlayFile.h"
#include "app/QuitOnSignal.h"
#include "app/SingleInstance.h"
#include "diagnostics/Tour.h"
#include "kit/FirstPaint.h"
#include "kit/PhoneStyle.h"
#include "kit/PhoneWindow.h"
#include "kit/QtMainQueue.h"
#include "kit/Style.h"
#include "kit/MediaModule.h"
#include "platform/AppConfig.h"
#include "platform/HttpTransport.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"
#include "protocol/Envelope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: qinglan [--config FILE] [--tour DIR] [--scale N] [--exit-after-first-frame] [--play-file FILE [--play-for S]]\n"
    "               [--download-lesson UID VID]... [--open-course-details NUMBER] [--open-url URL]\n"
    "  --config FILE            client configuration (default: $QINGLAN_CONFIG, else built-in hosts)\n"
    "  --tour DIR               render the main screens to PNG files in DIR and exit\n"
    "  --scale N                draw at N pixels to the point, as a phone screen of that ratio (1 to 4)\n"
    "  --exit-after-first-frame print the milliseconds to the first painted frame and exit\n"
    "  --play-file FILE         play a lesson file, print the milliseconds to its first frame and exit\n"
    "  --play-for SECONDS       with --play-file: play that long (or to the end) before exiting\n"
    "  --download-lesson UID VID  download a lesson (repeat for several at once) with the download\n"
    "                           manager open, print the milliseconds it took and exit\n"
    "  --open-course-details NUMBER  open a course's details, print the milliseconds to its first\n"
    "                           page drawn (with its picture) and exit\n"
    "  --open-url URL           open the app with an address of its scheme (QLWXSchemes://…, the\n"
    "                           payment client's result); a client already running takes it\n";

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    // The first text needs the font configuration and the first requests need the cipher and the
    // HTTP library: all are made ready on the other core while the window is built. The font
    // configuration is wanted first; the rest yields to the window's own work, which it would
    // otherwise slow down on a phone's few cores.
    std::thread([] {
        qlgui::Style::loadFontConfiguration();
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        ql::Envelope::warmUp();
        ql::prepareHttpTransport();
    }).detach();
    std::string configPath, tourDir, playFile, courseDetails, openedUrl;
    double playFor = 0;
    bool firstFrame = false;
    std::vector<qlgui::DownloadLesson::Lesson> downloads;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--config" || a == "--tour" || a == "--play-file") && i + 1 < argc) {
            (a == "--config" ? configPath : a == "--tour" ? tourDir : playFile) = argv[++i];
        } else if (a == "--open-url" && i + 1 < argc) {
            openedUrl = argv[++i];
        } else if (a == "--open-course-details" && i + 1 < argc) {
            courseDetails = argv[++i];
        } else if (a == "--download-lesson" && i + 2 < argc) {
            downloads.push_back({argv[i + 1], argv[i + 2]});
            i += 2;
        } else if (a == "--scale" && i + 1 < argc) {
            // A phone screen's pixel ratio: everything is drawn at N pixels to the point.
            const double scale = std::atof(argv[++i]);
            if (scale < 1 || scale > 4) {
                std::cerr << "qinglan: --scale takes a ratio from 1 to 4\n";
                return 2;
            }
            qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        } else if (a == "--play-for" && i + 1 < argc) {
            playFor = std::atof(argv[++i]);
        } else if (a == "--exit-after-first-frame") {
            firstFrame = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "qinglan: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    std::string error;
    auto config = ql::AppConfig::loadDefault(configPath, &error);
    if (!config) {
        std::cerr << "qinglan: " << error << "\n";
        return 2;
    }
    ql::AppConfig::setCurrent(*config);
    ql::paths::prepare();
    // A diagnostic run works in a scratch home of its own and never touches the user's.
    const bool diagnostic = !tourDir.empty() || !playFile.empty() || !downloads.empty() || !courseDetails.empty();
    // The user's database opens (and is checked, which takes longer the more the user has
    // stored) while the application and its first screen are built, so that their first use of
    // it finds it open; at the end it closes (folding its log into the file, which waits for the
    // disk) while the window and the application are taken down. Joined at any return, after
    // the application has gone.
    struct Joined {
        std::thread thread;
        void then(void (*task)()) {
            if (thread.joinable()) thread.join();
            thread = std::thread(task);
        }
        ~Joined() {
            if (thread.joinable()) thread.join();
        }
    } databaseWork{diagnostic ? std::thread() : std::thread([] { ql::LocalDatabase::shared(); })};

    qlgui::MediaModule::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName("qinglan");
    QApplication::setStyle(new qlgui::PhoneStyle);
    qlgui::QtMainQueue queue;
    ql::MainQueue::setMain(&queue);

    // A second client on the same data folder only brings the first one to the front; a
    // diagnostic run waits its turn as well.
    qlgui::SingleInstance instance(QString::fromStdString(ql::paths::home().string()));
    if (!instance.claim(QString::fromStdString(openedUrl))) {
        std::cerr << "qinglan: already running on " << ql::paths::home().string() << "; brought it to the front\n";
        return diagnostic ? 1 : 0;
    }

    if (!tourDir.empty()) return qlgui::Tour::run(QString::fromStdString(tourDir));
    if (!playFile.empty()) return qlgui::PlayFile::run(QString::fromStdString(playFile), playFor, clock);
    if (!downloads.empty()) return qlgui::DownloadLesson::run(downloads);
    if (!courseDetails.empty()) return qlgui::OpenCourseDetails::run(QString::fromStdString(courseDetails));

    qlgui::App::prefetchFirstFramePictures();

    qlgui::PhoneWindow window;
    qlgui::QuitOnSignal stopped;
    QObject::connect(&instance, &qlgui::SingleInstance::activationRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    qlgui::App client(&window);
    qlgui::FirstPaint first(clock);
    QObject::connect(&instance, &qlgui::SingleInstance::urlOpened, &client, &qlgui::App::handleOpenURL);
    // The requests of the start go out once the first frame is drawn (or after a second, for a
    // window that is not drawn): the stored answers show meanwhile.
    ql::holdHttpTransfers(true);
    const auto release = [] { ql::holdHttpTransfers(false); };
    qlgui::afterFirstPaint(&window, release);
    QTimer::singleShot(1000, release);
    // Installed last, the measure hears of the paint first: its quit comes before the work
    // waiting for the frame, which is then left undone.
    if (firstFrame) window.installEventFilter(&first);
    client.launch();
    if (!openedUrl.empty()) client.handleOpenURL(QString::fromStdString(openedUrl));
    int status = app.exec();
    ql::Preferences::standard().synchronize();
    databaseWork.then(ql::LocalDatabase::closeCleanly);
    return status;
}
