/*
 * Decodes picture bytes with QImageReader over an in-memory buffer. When the leading bytes match a
 * PNG, JPEG or GIF signature, the format is named up front; otherwise the reader detects the
 * format itself.
 */
#include "kit/PictureBytes.h"

#include <QBuffer>
#include <QImageReader>

namespace qlgui {

namespace {

const char* formatOf(std::string_view bytes) {
    using namespace std::string_view_literals;
    // substr clamps to the data's length, so bytes shorter than a signature simply do not match
    // it.
    auto startsWith = [&](std::string_view signature) { return bytes.substr(0, signature.size()) == signature; };
    if (startsWith("\x89PNG\r\n\x1a\n"sv)) return "png";
    if (startsWith("\xff\xd8\xff"sv)) return "jpeg";
    if (startsWith("GIF87a"sv) || startsWith("GIF89a"sv)) return "gif";
    return nullptr;
}

}  // namespace

QImage decodePicture(std::string_view bytes) {
    // fromRawData wraps the bytes without copying, so they must outlive the read, which finishes
    // before the function returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    if (const char* format = formatOf(bytes)) {
        reader.setFormat(format);
        // With auto-detection off, only the named format's decoder is tried.
        reader.setAutoDetectImageFormat(false);
    }
    return reader.read();
}

}  // namespace qlgui
