/*
 * Builds the pieces of a plain-text mail message as text that can follow DATA: header fields, a
 * body, a Date value and a Message-ID. headerField writes a short, printable ASCII value as it is,
 * and writes any other value as base64 encoded words that are cut on whole UTF-8 characters and
 * folded onto continuation lines. plainTextBody turns every line end into CRLF, and falls back to
 * base64 when a line is too long or holds a NUL byte. The functions share no state except a
 * per-thread random generator in newMessageId.
 */
#include "mail/MailMessage.h"

#include "platform/Base64.h"
#include "platform/UnicodeText.h"

#include <cstdio>
#include <random>

namespace ql {

namespace {

constexpr size_t kMaxEncodedWord = 75;   // RFC 2047: "=?UTF-8?B?...?=" at most 75 characters
constexpr size_t kMaxHeaderLine = 76;    // ... on lines of at most 76
constexpr size_t kMaxBodyLine = 998;     // SMTP: octets per line, CRLF not counted
constexpr size_t kBase64LineLength = 76;

// The length of the UTF-8 sequence at `i`: an encoded word never splits a character.
size_t sequenceLength(std::string_view s, size_t i) {
    size_t next = i;
    nextCodePoint(s, next);
    return next - i;
}

bool isPlainHeaderValue(std::string_view name, std::string_view value) {
    // The 2 counts the colon and the space of "Name: value". A longer line is encoded instead,
    // since only encoded words get folded here.
    if (name.size() + 2 + value.size() > kMaxHeaderLine) return false;
    if (value.find("=?") != std::string_view::npos) return false;  // would read as an encoded word
    // Control characters, CR and LF among them, and every byte above 0x7E force encoding; every
    // byte of multibyte UTF-8 is above 0x7E.
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

}  // namespace

std::string headerField(std::string_view name, std::string_view value) {
    std::string out(name);
    out += ':';
    if (isPlainHeaderValue(name, value)) {
        out += ' ';
        out += value;
        out += "\r\n";
        return out;
    }
    constexpr std::string_view open = "=?UTF-8?B?", close = "?=";
    size_t lineLength = out.size();
    size_t pos = 0;
    do {
        // Room for this word on the current line, after the space in front of it.
        size_t room = std::min(kMaxEncodedWord, kMaxHeaderLine - std::min(kMaxHeaderLine, lineLength + 1));
        // `continue` jumps to the loop test. For a non-empty value that test still holds, so the
        // word is tried again on the fresh line, where room is 75.
        if (room < open.size() + close.size() + 8 && lineLength > 0) {
            out += "\r\n";  // not even two characters fit here: start a continuation line
            lineLength = 0;
            continue;
        }
        // Each 4 base64 characters carry 3 bytes. With room 75 that is (75 - 12) / 4 * 3 = 45
        // bytes and a 72-character word; after "Subject:" room is 67, which gives 39 bytes and a
        // 64-character word.
        size_t maxBytes = (room - open.size() - close.size()) / 4 * 3;
        size_t end = pos;
        while (end < value.size()) {
            size_t n = sequenceLength(value, end);
            // The end > pos test lets one character into every word even when it alone passes
            // maxBytes, so pos always advances.
            if (end + n - pos > maxBytes && end > pos) break;
            end += n;
        }
        std::string word = std::string(open) + base64Encode(value.substr(pos, end - pos)) + std::string(close);
        out += ' ';
        out += word;
        lineLength += 1 + word.size();
        pos = end;
        // When text is left, the line is folded: the CRLF here and the space written before the
        // next word make up the folding whitespace.
        if (pos < value.size()) {
            out += "\r\n";
            lineLength = 0;
        }
    } while (pos < value.size());
    out += "\r\n";
    return out;
}

PlainTextBody plainTextBody(std::string_view typed) {
    PlainTextBody body;
    std::string& text = body.text;
    text.reserve(typed.size() + typed.size() / 16 + 2);
    for (size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        // LF, CR and CRLF each become one CRLF: a\r\n\nb gives a\r\n\r\nb\r\n.
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
        } else {
            text += c;
        }
    }
    if (!text.ends_with("\r\n")) text += "\r\n";

    bool fits = true;
    // Every line ends in CRLF by now, so find never fails here. One line over 998 octets, or one
    // NUL byte, sends the whole body to base64.
    for (size_t start = 0; start < text.size() && fits;) {
        size_t end = text.find("\r\n", start);
        fits = end - start <= kMaxBodyLine && std::string_view(text).substr(start, end - start).find('\0') == std::string_view::npos;
        start = end + 2;
    }
    if (fits) {
        body.transferEncoding = "8bit";
        return body;
    }
    std::string encoded = base64Encode(text);
    std::string wrapped;
    wrapped.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2 + 2);
    // append clamps the last chunk to what is left, so every base64 line has 76 characters except
    // possibly the last one.
    for (size_t i = 0; i < encoded.size(); i += kBase64LineLength) {
        wrapped.append(encoded, i, kBase64LineLength);
        wrapped += "\r\n";
    }
    body.transferEncoding = "base64";
    body.text = std::move(wrapped);
    return body;
}

std::string mailDate(std::time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&when, &tm);
    // tm_gmtoff is seconds east of UTC. 28800 becomes 480 minutes, printed as +0800; -12600
    // becomes 210 minutes with a minus sign, printed as -0330.
    long offset = tm.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    // English names whatever the process locale: the header's syntax requires them.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday % 7], tm.tm_mday,
                  kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60,
                  offset % 60);
    return buf;
}

std::string newMessageId(std::string_view senderAddress, std::time_t when) {
    // Seeded once per thread, so callers on different threads never share the generator's state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    size_t at = senderAddress.rfind('@');
    std::string_view domain = at == std::string_view::npos ? std::string_view() : senderAddress.substr(at + 1);
    // An address without '@', or with nothing after its last '@', falls back to a fixed domain.
    if (domain.empty()) domain = "qinglan.localdomain";
    char unique[40];
    // Two 64-bit values as 16 hex digits each: 32 characters plus the NUL fit the 40-byte buffer.
    std::snprintf(unique, sizeof unique, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return "<" + std::string(unique) + "." + std::to_string(static_cast<long long>(when)) + "@" + std::string(domain) + ">";
}

}  // namespace ql
