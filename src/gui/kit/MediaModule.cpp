#include "kit/MediaModule.h"

#include "kit/WebPageView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <iostream>

namespace qlgui {

namespace {

struct Loaded {
    media::Engines* engines = nullptr;
    QString error;
    bool tried = false;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

// Next to the program first (an installed or copied app); else where the build put it, for the
// tests and benchmarks that run from folders of their own.
QStringList places() {
    QStringList found{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QINGLAN_MEDIA_MODULE_NAME))};
    found << QStringLiteral(QINGLAN_MEDIA_MODULE_BUILT);
    return found;
}

}  // namespace

void MediaModule::prepareApplication() {
    // The browser engine shares its drawing contexts with the application's, which it can only
    // ask for before the application is made; and it draws in software, so that a page draws
    // without a graphics card too (read as the engine's library is loaded, before any call of ours).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
}

media::Engines* MediaModule::engines() {
    Loaded& l = loaded();
    if (l.tried) return l.engines;
    l.tried = true;
    QStringList errors;
    for (const QString& place : places()) {
        if (!QFile::exists(place)) continue;
        QLibrary library(place);
        auto entry = reinterpret_cast<media::EnginesEntry>(library.resolve(media::kEntryName));
        if (entry) {
            l.engines = entry(WebPageView::kAppScheme);
            return l.engines;
        }
        errors << library.errorString();
    }
    l.error = errors.isEmpty() ? QStringLiteral("the media module is not installed beside the program") : errors.join("; ");
    std::cerr << "qinglan: no web pages or video: " << l.error.toStdString() << "\n";
    return nullptr;
}

QString MediaModule::error() { return loaded().error; }

bool MediaModule::isLoaded() { return loaded().engines != nullptr; }

}  // namespace qlgui
