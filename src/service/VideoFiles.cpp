/*
 * Builds lesson addresses from the two ids, and produces a lesson file's bytes, checksum and
 * validators on demand without storing anything. videoBytes is the core: headOf decides what the
 * file begins with (the clip plus a "free" box header, or the 32-byte file-type box alone), and
 * every byte after that is drawn from a seed that seedOf derives from the ids and the edition.
 * videoSha256 reads the whole file through videoBytes, and videoEntityTag mixes a hash of the clip
 * with the same seed. The clip is read once per process and shared by all of them.
 */
#include "VideoFiles.h"

#include "platform/Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace qlsvc {

std::string lessonAddress(int layout, const std::string& uid, const std::string& vid) {
    // Both id lengths are checked before the layout, so a wrong-length uid or vid gives an empty
    // address even for a known layout; layouts 5 and 6 need a 32-character vid and all others a
    // 16-character one, and an unknown layout with fitting ids reaches the default and is empty
    // too.
    if (uid.size() != 16) return {};
    size_t vidSize = (layout == 5 || layout == 6) ? 32 : 16;
    if (vid.size() != vidSize) return {};
    switch (layout) {
    case 1: return "http://v.qinglanwx.cn/player/flashplayer?videoID=" + uid + "_" + vid + "&autoStart=true";
    case 5: return "http://v.qinglanwx.cn/player/flashplayer?videoID=" + uid + "_" + vid + "&autoStart=false";
    case 2: return "http://www.qinglanwx.cn/player/flashplayer?videoID=" + uid + "_" + vid + "&autoStart=true";
    case 3: return "http://v.qinglanwx.cn/player/flashplayer?vid=" + vid + "&userid=" + uid;
    case 4: return "http://m.qinglanwx.cn/play/index.php?type=mp4hd&vid=" + vid + "&userid=" + uid;
    case 6: return "http://v.qinglanwx.cn/player/flashplayer?vid=" + vid + "&userid=" + uid + "&autoStart=true";
    default: return {};
    }
}

namespace {

// A pure function of its input, so the same file position always yields the same drawn word,
// whichever read asks for it.
std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The seed of the drawn bytes; the first edition keeps the seed lessons always had.
std::uint64_t seedOf(const LessonFile& file) {
    // Edition 0 uses the hash as it is; edition 1 uses splitmix(h + 1), edition 2 splitmix(h + 2),
    // so each edition draws other bytes from the same ids.
    const std::uint64_t h = fnv1a(file.uid + "/" + file.vid);
    return file.edition == 0 ? h : splitmix(h + file.edition);
}

// Files begin with an MP4 file-type box, so that tools recognise the kind of file.
constexpr unsigned char kFileType[32] = {0, 0, 0, 32, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0,
                                         'i', 's', 'o', 'm', 'i', 's', 'o', '2', 'a', 'v', 'c', '1', 'm', 'p', '4', '1'};

// The clip, read once: $QINGLAN_SERVICE_CLIP, else the one the build made. Empty when missing.
const std::string& lessonClip() {
    // The static initializer runs once, on first use, and every later call returns the same
    // string; an empty variable counts as unset, and an unreadable path leaves the bytes empty,
    // which prints the warning and makes headOf fall back to the file-type box.
    static const std::string clip = [] {
        const char* env = std::getenv("QINGLAN_SERVICE_CLIP");
        const std::string path = env && *env ? env : QINGLAN_SERVICE_CLIP;
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) std::fprintf(stderr, "qinglan-service: no lesson clip at %s; lessons will not play\n", path.c_str());
        return bytes;
    }();
    return clip;
}

// What a file of `size` bytes begins with, in two pieces: the clip and the header of the "free"
// box after it (8 bytes, or 16 with a 64-bit size); or, when the clip does not fit, the file-type
// box alone.
struct Head {
    std::string_view first;
    std::string second;
};

Head headOf(std::uint64_t size) {
    const std::string& clip = lessonClip();
    // The fit test needs room for at least an 8-byte box header after the clip.
    if (clip.empty() || size < clip.size() + 8)
        return {std::string_view(reinterpret_cast<const char*>(kFileType), sizeof kFileType), {}};
    // Example: a 1000-byte clip in a 5000-byte file gives box = 4000, so the header is 00 00 0F A0
    // "free"; the box's size counts its own header and runs to the end of the file.
    const std::uint64_t box = size - clip.size();
    std::string header;
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>(v >> shift));
    };
    // A 32-bit size of 1 means a 64-bit size follows the type, which makes the header 16 bytes.
    put32(box <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(box) : 1);
    header += "free";
    if (box > 0xFFFFFFFFull) {
        put32(static_cast<std::uint32_t>(box >> 32));
        put32(static_cast<std::uint32_t>(box));
    }
    return {clip, std::move(header)};
}

}  // namespace

void videoBytes(const LessonFile& file, std::uint64_t offset, char* out, std::size_t length) {
    const std::uint64_t seed = seedOf(file);
    std::size_t done = 0;
    const Head head = headOf(file.size);
    // `start` is each piece's offset in the file; a piece is copied only where the next wanted
    // position lies inside it, so a read beginning in the middle of the head, or past it, takes
    // just its share.
    for (std::uint64_t start = 0; std::string_view piece : {head.first, std::string_view(head.second)}) {
        const std::uint64_t at = offset + done;
        if (done < length && at >= start && at < start + piece.size()) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, start + piece.size() - at));
            std::memcpy(out + done, piece.data() + (at - start), n);
            done += n;
        }
        start += piece.size();
    }
    while (done < length) {
        std::uint64_t pos = offset + done;
        // Multiplication binds tighter than ^, so the seed is mixed with (pos / 8) times the
        // constant; each 8-byte-aligned word depends only on the seed and its index. Example:
        // offset 13, length 5 takes bytes 5 to 7 of word 1, then bytes 0 and 1 of word 2.
        std::uint64_t word = splitmix(seed ^ (pos / 8) * 0xD6E8FEB86659FD93ull);
        unsigned char bytes[8];
        // The word's bytes are laid out lowest first.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
        std::size_t from = pos % 8;
        std::size_t n = std::min<std::size_t>(8 - from, length - done);
        std::memcpy(out + done, bytes + from, n);
        done += n;
    }
}

std::string videoSha256(const LessonFile& file) {
    ql::Sha256 digest;
    // The file is hashed in 1 MiB blocks, so the work grows with the lesson's size; a zero-size
    // file hashes no bytes.
    std::vector<char> buffer(1 << 20);
    for (std::uint64_t offset = 0; offset < file.size;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), file.size - offset));
        videoBytes(file, offset, buffer.data(), n);
        digest.update(std::string_view(buffer.data(), n));
        offset += n;
    }
    return digest.hex();
}

std::string videoEntityTag(const LessonFile& file) {
    // Everything the bytes are made of: the clip, the seed and the size.
    static const std::uint64_t clip = fnv1a(lessonClip());
    char tag[64];
    // The tag is 16 hex digits of the mixed hash, a dash, then the size in hex: a 4096-byte file
    // ends in "-1000".
    std::snprintf(tag, sizeof tag, "\"%016llx-%llx\"",
                  static_cast<unsigned long long>(splitmix(clip ^ seedOf(file))),
                  static_cast<unsigned long long>(file.size));
    return tag;
}

std::string videoLastModified(const LessonFile& file) {
    constexpr std::time_t kPublished = 1756713600;  // 2025-09-01 08:00:00 UTC
    // Each edition adds 86400 seconds, so edition 2 is two days after the first.
    const std::time_t at = kPublished + static_cast<std::time_t>(file.edition) * 86400;
    std::tm tm{};
    ::gmtime_r(&at, &tm);
    char date[40];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return date;
}

}  // namespace qlsvc
