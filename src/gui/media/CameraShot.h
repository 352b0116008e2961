#pragma once
// The phone's camera on the desktop: the first video input, which takes one picture.

#include <QImage>

#include <functional>

class QWidget;

namespace qlgui::media {

bool hasCamera();
void takePicture(QWidget* window, std::function<void(const QImage&)> chosen);

}  // namespace qlgui::media
