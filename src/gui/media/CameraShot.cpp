#include "media/CameraShot.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qlgui::media {

bool hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

// One picture from the default camera, once it has had a moment to set its exposure. The
// session goes when the picture is there, or after ten seconds without one.
void takePicture(QWidget* window, std::function<void(const QImage&)> chosen) {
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

}  // namespace qlgui::media
