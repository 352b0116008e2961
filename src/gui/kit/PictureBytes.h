#pragma once
// Decoding a picture that arrived as bytes (an answer's body). The format is read from the bytes'
// signature, so that the reader goes straight to its decoder: left to guess, Qt loads every image
// plugin it has (SVG, GIF, ICO, JPEG, …) to ask each in turn, several milliseconds at the app's
// first picture. Bytes of another format are still read, the reader guessing then. Any thread.

#include <QImage>

#include <string_view>

namespace qlgui {

// A null image when the bytes are no picture that decodes.
QImage decodePicture(std::string_view bytes);

}  // namespace qlgui
