#pragma once
// Lesson video addresses and files. A lesson's address ("fileurl", or an open lesson's video URL)
// carries the video platform's user id and video id at fixed positions, in one of these layouts:
//   1  http://v.qinglanwx.cn/player/flashplayer?videoID=<uid16>_<vid16>&autoStart=true
//   5  http://v.qinglanwx.cn/player/flashplayer?videoID=<uid16>_<vid32>&autoStart=false
//   2  http://www.qinglanwx.cn/player/flashplayer?videoID=<uid16>_<vid16>&autoStart=true
//   3  http://v.qinglanwx.cn/player/flashplayer?vid=<vid16>&userid=<uid16>
//   4  http://m.qinglanwx.cn/play/index.php?type=mp4hd&vid=<vid16>&userid=<uid16>
//   6  http://v.qinglanwx.cn/player/flashplayer?vid=<vid32>&userid=<uid16>&autoStart=true  (open lessons)
// The file itself is served by the video host at /file/<uid>/<vid>.mp4, made on the fly so that
// nothing is stored and any range can be produced directly: the lesson clip (a short playable
// MP4, made at build time), then one top-level "free" box that pads the file to the lesson's size
// with bytes drawn from the two ids. Players skip the box, so every lesson plays the clip while
// sizes, ranges and checksums stay those of the lesson. A file too small for the clip (or a
// service without one) is a file-type box followed by the drawn bytes. A lesson can be changed
// (as a school re-encodes one): each edition draws other bytes, at the same size.

#include <cstdint>
#include <optional>
#include <string>

namespace qlsvc {

// The address of a lesson in `layout`; empty when the ids do not fit the layout.
std::string lessonAddress(int layout, const std::string& uid, const std::string& vid);

// One lesson file as the video host serves it.
struct LessonFile {
    std::string uid;
    std::string vid;
    std::uint64_t size = 0;
    unsigned edition = 0;  // 0 as published; each change of the lesson is another file
};

// Fills `out` with the bytes [offset, offset + length) of the file.
void videoBytes(const LessonFile& file, std::uint64_t offset, char* out, std::size_t length);

// SHA-256 (lower-case hex) of the whole file.
std::string videoSha256(const LessonFile& file);

// The file's validators: an opaque tag that differs whenever the bytes do (quoted as an entity
// tag, without the weak prefix), and its modification date as an HTTP-date, one day later for
// each edition.
std::string videoEntityTag(const LessonFile& file);
std::string videoLastModified(const LessonFile& file);

}  // namespace qlsvc
