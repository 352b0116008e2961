#include "diagnostics/OpenCourseDetails.h"

#include "api/Endpoints.h"
#include "app/App.h"
#include "kit/ImageLoader.h"
#include "kit/NavigationStack.h"
#include "kit/PhoneWindow.h"
#include "kit/ReloadButton.h"
#include "mall/CourseDetailsScreen.h"
#include "mall/MallScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace qlgui::OpenCourseDetails {

int run(const QString& netclassId) {
    // The details open over the mall's first panel in a window started as the app starts its
    // own, as a user opens them: the clock measures the details, not what the first screen of a
    // run pays once (fonts, the catalogue, the pictures decoded at start).
    App::prefetchFirstFramePictures();
    PhoneWindow window;
    auto* stack = new NavigationStack(new MallScreen());
    window.setContent(stack);
    window.show();
    QApplication::processEvents();
    window.repaint();

    QElapsedTimer clock;
    clock.start();
    auto* screen = new CourseDetailsScreen(netclassId);
    stack->push(screen, false);
    int status = 1;
    bool pageDrawn = false;
    QTimer watch;
    auto check = [&] {
        if (screen->reloadButton()) {
            std::fprintf(stderr, "qinglan: the details of %s could not be had\n", qPrintable(netclassId));
            qApp->quit();
            return;
        }
        // Done when the page is drawn and the course picture is in (or known to fail): the last
        // picture is drawn here, at once, before the clock stops.
        if (!pageDrawn || ImageLoader::pendingCount() > 0) return;
        screen->repaint();
        const qint64 ms = clock.elapsed();
        std::printf("%lld\n", static_cast<long long>(ms));
        std::fflush(stdout);
        std::fprintf(stderr, "fetched: %s\n",
                     ql::Endpoints::apiUrl(ql::Host::Site, "Class_Details.php",
                                           ql::Endpoints::classDetailsParams(netclassId.toStdString())).c_str());
        std::fprintf(stderr, "fetched: %s\n", ql::textOf(screen->course()->TypeName).c_str());
        status = 0;
        watch.stop();
        qApp->quit();
    };
    QObject::connect(screen, &CourseDetailsScreen::firstPageShown, qApp, [&] {
        pageDrawn = true;
        check();
    });
    QObject::connect(&watch, &QTimer::timeout, qApp, check);
    watch.start(1);
    QApplication::exec();
    return status;
}

}  // namespace qlgui::OpenCourseDetails
