#pragma once
// The phone's picture picker on the desktop: the album is the file dialog over the pictures
// folder, the camera is the first video input, which takes one picture through the media engine.
// Tests, which have neither a person at a dialog nor a camera, put their own picker in its place.

#include <QImage>

#include <functional>

class QWidget;

namespace qlgui {

class PicturePicker {
public:
    enum class Source { Album, Camera };
    // Called with the chosen picture; never called when the user cancels or nothing came.
    using Chosen = std::function<void(const QImage&)>;
    using Picker = std::function<void(QWidget* window, Source source, Chosen chosen)>;

    static bool hasCamera();
    static void pick(QWidget* window, Source source, Chosen chosen);
    // Replaces the picker (tests); an empty function puts the platform's back.
    static void setPicker(Picker picker);
};

}  // namespace qlgui
