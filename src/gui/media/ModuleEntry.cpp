// The module's entry: the engines, set up for this machine the first time the app asks for them.

#include "kit/MediaEngines.h"
#include "media/BrowserPage.h"
#include "media/CameraShot.h"
#include "media/MultimediaMovie.h"

#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace qlgui::media {

namespace {

class ModuleEngines : public Engines {
public:
    explicit ModuleEngines(QString appScheme) : appScheme_(std::move(appScheme)) {}
    std::unique_ptr<Page> makePage(QWidget* parent, PageEvents events) override {
        return std::make_unique<BrowserPage>(parent, appScheme_, std::move(events));
    }
    std::unique_ptr<Movie> makeMovie(MovieEvents events) override {
        return std::make_unique<MultimediaMovie>(std::move(events));
    }
    bool movieBackendAvailable() override { return MultimediaMovie::backendAvailable(); }
    bool hasCamera() override { return media::hasCamera(); }
    void takePicture(QWidget* window, std::function<void(const QImage&)> taken) override {
        media::takePicture(window, std::move(taken));
    }

private:
    QString appScheme_;
};

}  // namespace

}  // namespace qlgui::media

extern "C" __attribute__((visibility("default"))) qlgui::media::Engines* qinglanMediaEngines(const char* appScheme) {
    static qlgui::media::ModuleEngines* engines = [appScheme] {
        // Before the browser engine starts: the app's scheme is known to it as a scheme of its own,
        // and a process running as root goes without the sandbox, which the engine otherwise
        // refuses. (It draws in software: see MediaModule::prepareApplication.)
        QWebEngineUrlScheme scheme(appScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return new qlgui::media::ModuleEngines(QString::fromLatin1(appScheme));
    }();
    return engines;
}
