/*
 * Reads and writes the cover picture file in the Documents folder, falling back to the built-in
 * picture when no one is logged in, no file is stored or the stored file cannot be read.
 */
#include "account/CoverPicture.h"

#include "kit/Pictures.h"
#include "platform/FileUtil.h"
#include "platform/SandboxPaths.h"

#include <QBuffer>
#include <QFileInfo>

namespace qlgui::CoverPicture {

QString path() { return QString::fromStdString((ql::paths::documents() / "salesImageSmall.png").string()); }

QPixmap current(bool loggedIn) {
    if (loggedIn && QFileInfo::exists(path())) {
        QPixmap stored(path());
        if (!stored.isNull()) {
            // Gives the stored pixels the ratio replace() scaled them by, so the picture measures
            // in points like the built-in ones.
            stored.setDevicePixelRatio(Pictures::kPixelRatio);
            return stored;
        }
    }
    return Pictures::pixmap(QStringLiteral("cover.png"));
}

bool replace(const QImage& picture, QSize points) {
    if (picture.isNull() || points.isEmpty()) return false;
    // For example, 320 × 320 points become a 640 × 640 image at two pixels to the point.
    const QImage drawn = picture.scaled(points * Pictures::kPixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!drawn.save(&buffer, "PNG")) return false;
    std::error_code ec;
    std::filesystem::create_directories(ql::paths::documents(), ec);
    return ql::writeFileAtomically(path().toStdString(), std::string_view(png.constData(), static_cast<size_t>(png.size())));
}

}  // namespace qlgui::CoverPicture
