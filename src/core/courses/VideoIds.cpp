#include "courses/VideoIds.h"

#include "api/Endpoints.h"
#include "courses/PlainId.h"
#include "platform/UnicodeText.h"

namespace ql {

namespace {

// Positions count characters, not bytes: an address is read as UTF-8 where it is valid, so that a
// non-ASCII character early on moves the ids as it moves them on screen. A stray byte (an overlong
// form of "U" among them) counts as one character, never the character it would spell.
std::u32string charactersOf(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) out.push_back(nextCodePoint(text, i));
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view address) : chars_(charactersOf(address)) {}
    size_t length() const { return chars_.size(); }
    // True when the characters from `pos` are `marker`; false when the address ends before.
    bool has(size_t pos, std::string_view marker) const {
        if (pos + marker.size() > chars_.size()) return false;
        for (size_t i = 0; i < marker.size(); ++i)
            if (chars_[pos + i] != static_cast<unsigned char>(marker[i])) return false;
        return true;
    }
    // `n` characters from `pos`, when the address holds them all and they are ASCII.
    std::optional<std::string> take(size_t pos, size_t n) const {
        if (pos + n > chars_.size()) return std::nullopt;
        std::string out;
        for (size_t i = pos; i < pos + n; ++i) {
            if (chars_[i] > 0x7F) return std::nullopt;
            out.push_back(static_cast<char>(chars_[i]));
        }
        return out;
    }

private:
    std::u32string chars_;
};

std::optional<VideoIds> idsAt(const Reader& r, size_t uidPos, size_t vidPos, size_t vidLength) {
    auto uid = r.take(uidPos, 16), vid = r.take(vidPos, vidLength);
    if (!uid || !vid || !isPlainId(*uid) || !isPlainId(*vid)) return std::nullopt;
    return VideoIds{*uid, *vid};
}

}  // namespace

std::optional<VideoIds> videoIdsOf(std::string_view address, AddressRule rule) {
    const Reader r(address);
    // The first layout whose marker matches decides, even when its ids turn out absent: "videoID"
    // at 41 also reads as "vid" at 41, and must not fall through to that layout.
    if (r.has(41, "videoID")) return idsAt(r, 49, 66, r.has(82, "&autoStart") ? 16 : 32);
    if (r.has(43, "videoID")) return idsAt(r, 51, 68, 16);
    if (r.has(41, "vid") && r.length() >= 68) {
        if (rule == AddressRule::OpenCourse && r.has(101, "&autoStart")) return idsAt(r, 85, 45, 32);
        return idsAt(r, 69, 45, 16);
    }
    if (r.has(48, "vid") && r.length() >= 68) return idsAt(r, 76, 52, 16);
    return std::nullopt;
}

std::string lessonFileAddress(const std::optional<VideoIds>& ids) {
    const bool plain = ids && isPlainId(ids->uid) && isPlainId(ids->vid);
    return "http://" + Endpoints::hostName(Host::Video) + "/file/" + (plain ? ids->uid + "/" + ids->vid : "/") + ".mp4";
}

}  // namespace ql
