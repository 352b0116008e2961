#include "kit/Pictures.h"

#include "platform/Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace qlgui {

namespace {

// Pictures are used from the UI thread only, like every pixmap.
struct Cache {
    QHash<QString, QPixmap> pictures;  // by full path, so that another resource folder never mixes in
    QHash<QString, QPixmap> scaled;    // by full path and size
    QSet<QString> reported;            // misses already told on stderr
};

Cache& cache() {
    static Cache c;
    return c;
}

// Pictures decoded ahead on a worker thread (QImage may be made on any thread; the pixmap is made
// on the UI thread when the picture is first asked for).
struct Prefetched {
    std::mutex mutex;
    std::condition_variable ready;
    QStringList queued;     // not started yet, in order
    QString decoding;       // the one on the worker now
    QHash<QString, QImage> images;
};

Prefetched& prefetched() {
    static Prefetched p;
    return p;
}

QImage readPng(const QString& path) {
    // The pictures are PNG files: read with the PNG decoder alone. Left free to guess, the reader
    // would load every image plugin (SVG, GIF, ICO, JPEG, …) to ask each, even with the format named.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The decoded image of a prefetched path, waiting for it only while the worker decodes it. A null
// image when it was never prefetched, or is still queued: the caller decodes it then, rather than
// wait behind the pictures ahead of it.
QImage takePrefetched(const QString& path) {
    auto& p = prefetched();
    std::unique_lock lock(p.mutex);
    p.queued.removeOne(path);
    p.ready.wait(lock, [&] { return p.decoding != path; });
    return p.images.take(path);
}

// Only plain file names: a name from elsewhere must not reach files outside the folder.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0));
}

void reportMiss(const QString& key, const QString& name, const char* why) {
    if (cache().reported.contains(key)) return;
    cache().reported.insert(key);
    std::fprintf(stderr, "picture \"%s\": %s\n", name.toUtf8().constData(), why);
}

}  // namespace

qreal Pictures::pixelRatio() {
    const qreal screen = qApp ? qApp->devicePixelRatio() : 1;
    return screen <= 1 ? 1 : screen <= kPixelRatio ? kPixelRatio : kLargestRatio;
}

QString Pictures::pathOf(const QString& name) {
    const qreal ratio = pixelRatio();
    const auto base = ratio < kPixelRatio ? folder() / "1x" : ratio > kPixelRatio ? folder() / "3x" : folder();
    return QString::fromStdString((base / name.toStdString()).string());
}

void Pictures::prefetch(const QStringList& names) {
    auto& p = prefetched();
    std::lock_guard lock(p.mutex);
    const bool idle = p.queued.isEmpty() && p.decoding.isNull();
    for (const auto& name : names) {
        if (!isPlainName(name)) continue;
        const QString path = pathOf(name);
        if (p.queued.contains(path) || p.decoding == path || p.images.contains(path) ||
            cache().pictures.contains(path))
            continue;
        p.queued << path;
    }
    if (!idle || p.queued.isEmpty()) return;
    std::thread([] {
        auto& p = prefetched();
        std::unique_lock lock(p.mutex);
        while (!p.queued.isEmpty()) {
            const QString path = p.decoding = p.queued.takeFirst();
            lock.unlock();
            QImage image = readPng(path);
            lock.lock();
            if (!image.isNull()) p.images.insert(path, std::move(image));
            p.decoding.clear();
            p.ready.notify_all();
        }
    }).detach();
}

std::filesystem::path Pictures::folder() { return ql::Resources::folder() / "pictures"; }

QPixmap Pictures::pixmap(const QString& name) {
    if (!isPlainName(name)) {
        reportMiss(QStringLiteral("\n") + name, name, "not a picture name");
        return {};
    }
    const QString path = pathOf(name);
    if (auto found = cache().pictures.constFind(path); found != cache().pictures.cend()) return *found;
    if (cache().reported.contains(path)) return {};

    if (!QFile::exists(path)) {
        reportMiss(path, name, "missing");
        return {};
    }
    QImage image = takePrefetched(path);
    if (image.isNull()) image = readPng(path);
    if (image.isNull()) {
        reportMiss(path, name, "unreadable");
        return {};
    }
    QPixmap picture = QPixmap::fromImage(std::move(image));
    picture.setDevicePixelRatio(pixelRatio());
    cache().pictures.insert(path, picture);
    return picture;
}

QIcon Pictures::icon(const QString& normal, const QString& highlighted) {
    QIcon icon;
    const QPixmap normalLook = pixmap(normal);
    if (normalLook.isNull()) return icon;
    icon.addPixmap(normalLook, QIcon::Normal);
    const QPixmap highlightedLook = highlighted.isEmpty() ? QPixmap() : pixmap(highlighted);
    if (!highlightedLook.isNull()) {
        icon.addPixmap(highlightedLook, QIcon::Active);
        icon.addPixmap(highlightedLook, QIcon::Selected);
    }
    return icon;
}

QPixmap Pictures::scaled(const QString& name, QSize points) {
    const QPixmap picture = pixmap(name);
    if (picture.isNull() || points.isEmpty()) return {};
    const QSize pixels = points * pixelRatio();
    if (picture.size() == pixels) return picture;

    const QString key = QString::fromStdString((folder() / name.toStdString()).string()) +
                        QStringLiteral("@%1x%2").arg(points.width()).arg(points.height());
    if (auto found = cache().scaled.constFind(key); found != cache().scaled.cend()) return *found;
    QPixmap result = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(pixelRatio());
    cache().scaled.insert(key, result);
    return result;
}

void Pictures::clearCache() {
    {
        auto& p = prefetched();
        std::unique_lock lock(p.mutex);
        p.queued.clear();
        p.ready.wait(lock, [&] { return p.decoding.isNull(); });
        p.images.clear();
    }
    cache().pictures.clear();
    cache().scaled.clear();
    cache().reported.clear();
}

}  // namespace qlgui
