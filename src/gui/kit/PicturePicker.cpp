#include "kit/PicturePicker.h"

#include <QCamera>
#include <QFileDialog>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace qlgui {

namespace {

PicturePicker::Picker& replacement() {
    static PicturePicker::Picker picker;
    return picker;
}

void pickFromAlbum(QWidget* window, const PicturePicker::Chosen& chosen) {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(format);
    const QString file = QFileDialog::getOpenFileName(
        window, QStringLiteral("从相册选择"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("图片 (%1)").arg(patterns.join(' ')));
    if (file.isEmpty()) return;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (!picture.isNull()) chosen(picture);
}

// One picture from the default camera, once it has had a moment to set its exposure. The
// session goes when the picture is there, or after ten seconds without one.
void takeWithCamera(QWidget* window, PicturePicker::Chosen chosen) {
    auto* session = new QMediaCaptureSession(window);
    auto* camera = new QCamera(QMediaDevices::defaultVideoInput(), session);
    auto* capture = new QImageCapture(session);
    session->setCamera(camera);
    session->setImageCapture(capture);
    QPointer<QMediaCaptureSession> alive(session);
    auto finish = [alive] {
        if (alive) alive->deleteLater();
    };
    QObject::connect(capture, &QImageCapture::imageCaptured, session, [chosen, finish](int, const QImage& picture) {
        if (!picture.isNull()) chosen(picture);
        finish();
    });
    QObject::connect(capture, &QImageCapture::errorOccurred, session, [finish] { finish(); });
    QObject::connect(camera, &QCamera::errorOccurred, session, [finish] { finish(); });
    QObject::connect(camera, &QCamera::activeChanged, session, [capture](bool active) {
        if (active) QTimer::singleShot(800, capture, [capture] { capture->capture(); });
    });
    QTimer::singleShot(10000, session, finish);
    camera->start();
}

}  // namespace

bool PicturePicker::hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

void PicturePicker::pick(QWidget* window, Source source, Chosen chosen) {
    if (replacement()) return replacement()(window, source, std::move(chosen));
    if (source == Source::Album) return pickFromAlbum(window, chosen);
    if (hasCamera()) takeWithCamera(window, std::move(chosen));
}

void PicturePicker::setPicker(Picker picker) { replacement() = std::move(picker); }

}  // namespace qlgui
