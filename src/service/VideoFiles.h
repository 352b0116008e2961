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
// service without one) is a file-type box followed by the drawn bytes.

#include <cstdint>
#include <optional>
#include <string>

namespace qlsvc {

// The address of a lesson in `layout`; empty when the ids do not fit the layout.
std::string lessonAddress(int layout, const std::string& uid, const std::string& vid);

// Fills `out` with the bytes [offset, offset + length) of the file of (uid, vid), `size` bytes long.
void videoBytes(const std::string& uid, const std::string& vid, std::uint64_t size, std::uint64_t offset, char* out,
                std::size_t length);

// SHA-256 (lower-case hex) of the first `size` bytes of the file of (uid, vid).
std::string videoSha256(const std::string& uid, const std::string& vid, std::uint64_t size);

}  // namespace qlsvc
