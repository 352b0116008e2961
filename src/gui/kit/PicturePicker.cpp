/*
 * Routes a picture request to one of three pickers. A replacement installed by setPicker takes
 * every request. Otherwise the album opens a file dialog, and the camera goes through the media
 * engines when they report a camera.
 */
#include "kit/PicturePicker.h"

#include "kit/MediaModule.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace qlgui {

namespace {

// A function-local static shared by pick and setPicker; it starts out empty, which means the
// built-in pickers are used.
PicturePicker::Picker& replacement() {
    static PicturePicker::Picker picker;
    return picker;
}

void pickFromAlbum(QWidget* window, const PicturePicker::Chosen& chosen) {
    QStringList patterns;
    // The file filter lists every format Qt can read, such as "*.png *.jpg".
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(format);
    const QString file = QFileDialog::getOpenFileName(
        window, QStringLiteral("从相册选择"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("图片 (%1)").arg(patterns.join(' ')));
    if (file.isEmpty()) return;
    QImageReader reader(file);
    // Auto-transform applies the orientation stored in the file, so a photo comes out upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // A cancelled dialog or an unreadable file never calls chosen.
    if (!picture.isNull()) chosen(picture);
}

}  // namespace

bool PicturePicker::hasCamera() {
    media::Engines* engines = MediaModule::engines();
    return engines && engines->hasCamera();
}

void PicturePicker::pick(QWidget* window, Source source, Chosen chosen) {
    if (replacement()) return replacement()(window, source, std::move(chosen));
    if (source == Source::Album) return pickFromAlbum(window, chosen);
    // Without a camera the request is dropped, and chosen is never called.
    if (hasCamera()) MediaModule::engines()->takePicture(window, std::move(chosen));
}

void PicturePicker::setPicker(Picker picker) { replacement() = std::move(picker); }

}  // namespace qlgui
