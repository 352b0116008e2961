/*
 * Builds and opens the request envelope. Outgoing parameter text is escaped and enciphered with
 * Triple DES through OpenSSL's EVP interface, then written as upper-case hex. Answer bodies take
 * the reverse path: hex to cipher bytes, decipher, UTF-8 check, then each %XX run is converted
 * from GB18030 with iconv. The cipher is fetched once per process. Each thread keeps its own
 * cipher context and iconv descriptor, which are reset before every use. seal and sealRaw differ
 * only in whether escaping comes before or after enciphering.
 */
#include "protocol/Envelope.h"

#include <openssl/evp.h>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace ql {

namespace {

// -1 marks a non-hex character. dataForHexString treats it as 0, and unescapeGB18030 ends a run of
// escapes there.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const EVP_CIPHER* desEde3Ecb() {
    // This is a function-local static, so the fetch happens on the first call only, and C++
    // guarantees its one-time initialisation across threads. It is never freed and is null when no
    // provider offers the algorithm, which is why runCipher checks it.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-ECB", nullptr);
    return cipher;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Runs DES-EDE3-ECB with PKCS#7 padding; std::nullopt on any cipher failure.
std::optional<std::string> runCipher(std::string_view in, std::string_view key, bool encrypt) {
    // Three-key DES reads exactly 24 key bytes, so a shorter key is refused and any bytes past the
    // 24th are not used.
    if (key.size() < 24) return std::nullopt;
    const EVP_CIPHER* cipher = desEde3Ecb();
    if (!cipher) return std::nullopt;
    // One context per thread is reused. EVP_CipherInit_ex2 re-initialises it on every call, so no
    // state carries over between calls, and CtxFree releases it when the thread ends.
    thread_local std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, k, nullptr, encrypt ? 1 : 0, nullptr) != 1) return std::nullopt;
    // (n + 8) truncated to a multiple of 8: exactly the padded length.
    std::string out((in.size() + 8) & ~size_t{7}, '\0');
    int len1 = 0, len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // Deciphering fails here when the input length is not a multiple of 8 or the last block's
    // padding is wrong.
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1) {
        return std::nullopt;
    }
    // The actual byte count; when deciphering, this strips the padding.
    out.resize(static_cast<size_t>(len1 + len2));
    return out;
}

struct IconvHolder {
    // Opened once per thread. It holds -1 when iconv does not support the conversion.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    ~IconvHolder() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

// Appends the UTF-8 form of GB18030 bytes; false when they are not valid GB18030.
bool appendFromGB18030(std::string_view bytes, std::string& out) {
    bool ascii = true;
    for (unsigned char c : bytes) ascii &= c < 0x80;
    if (ascii) {  // GB18030 is ASCII-compatible: no conversion needed
        out.append(bytes);
        return true;
    }
    thread_local IconvHolder holder;
    if (holder.cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Resets any shift state left on this thread's descriptor by an earlier call, including one
    // that failed.
    iconv(holder.cd, nullptr, nullptr, nullptr, nullptr);
    size_t start = out.size();
    out.resize(start + bytes.size() * 2 + 4);  // a GB18030 character never grows beyond 2x in UTF-8
    char* inp = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outp = out.data() + start;
    size_t outLeft = out.size() - start;
    size_t r = iconv(holder.cd, &inp, &inLeft, &outp, &outLeft);
    // An invalid or incomplete sequence fails the first call. The second call, with null input,
    // flushes the final state. On any failure the partial output is dropped by resizing back to
    // start.
    if (r == static_cast<size_t>(-1) || inLeft != 0 ||
        iconv(holder.cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) {
        out.resize(start);
        return false;
    }
    out.resize(static_cast<size_t>(outp - out.data()));
    return true;
}

}  // namespace

bool Envelope::isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned cp;
        // 0xC0 and 0xC1 are excluded because they can only start overlong two-byte forms; 0xF5 and
        // above can only encode values past U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return false;
        // end - p counts the lead byte as well, so more than extra bytes must remain.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// For example, the bytes 0x0A 0xFF give "0AFF".
std::optional<std::string> Envelope::hexStringForData(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out(bytes->size() * 2, '\0');
    for (size_t i = 0; i < bytes->size(); ++i) {
        auto b = static_cast<unsigned char>((*bytes)[i]);
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 0xF];
    }
    return out;
}

std::optional<std::string> Envelope::dataForHexString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string& t = *text;
    // An odd length rounds up: "ABC" gives the two bytes 0xAB 0xC0. A non-hex pair such as "G1"
    // gives 0x01.
    std::string out((t.size() + 1) / 2, '\0');
    for (size_t i = 0; i < t.size(); i += 2) {
        int hi = hexValue(static_cast<unsigned char>(t[i]));
        int lo = i + 1 < t.size() ? hexValue(static_cast<unsigned char>(t[i + 1])) : 0;
        out[i / 2] = static_cast<char>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
    }
    return out;
}

std::optional<std::string> Envelope::TripleDES(const std::optional<std::string>& text, Operation op,
                                               std::string_view key) {
    if (op == kEncrypt) {
        // Absent text enciphers zero bytes, which still yields one block of pure padding.
        auto enciphered = runCipher(text ? std::string_view(*text) : std::string_view(), key, true);
        // A cipher failure gives "" rather than absent, and a present value always hexes to a
        // present value.
        return enciphered ? hexStringForData(enciphered) : std::string();
    }
    // Absent text decodes from "", so bytes always holds a value here. An empty input then fails
    // in runCipher, because there is no final block, and gives "".
    auto bytes = dataForHexString(text ? *text : std::string());
    auto plain = runCipher(*bytes, key, false);
    if (!plain) return std::string();
    // Success with non-UTF-8 plain bytes is reported as absent, so callers can tell it apart from
    // a cipher failure.
    if (!isValidUtf8(*plain)) return std::nullopt;
    return plain;
}

std::string Envelope::escape(std::string_view params) {
    // The percent sign is not kept, so "%" becomes "%25". A space becomes "%20", and the byte 0xE5
    // becomes "%E5".
    static constexpr std::string_view kept = "-_.!~*'();/?:@&=+$,";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(params.size() * 3 / 2);
    for (char ch : params) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            kept.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xF]);
        }
    }
    return out;
}

std::string Envelope::seal(std::string_view params) {
    // Encrypting never yields absent, so the dereference always has a value.
    return *TripleDES(escape(params), kEncrypt);
}

std::string Envelope::sealRaw(std::string_view params) {
    // The raw parameter bytes are enciphered unescaped. The resulting hex consists of digits and A
    // to F, which escape keeps as they are.
    return escape(*TripleDES(std::string(params), kEncrypt));
}

std::optional<std::string> Envelope::unescapeGB18030(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::string run;
    size_t i = 0;
    while (i < text.size()) {
        // Consecutive %XX escapes are collected into one byte run, so a multi-byte GB18030
        // character is converted as a whole: "%C4%E3" becomes one two-byte run.
        size_t pct = text.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, pct - i));
        i = pct;
        run.clear();
        // Both digits must be present: a trailing "%4" starts no run, so its percent sign is
        // copied alone and the "4" is copied as plain text on the next pass. "%ZZ" behaves the
        // same way.
        while (i + 2 < text.size() && text[i] == '%') {
            int hi = hexValue(static_cast<unsigned char>(text[i + 1]));
            int lo = hexValue(static_cast<unsigned char>(text[i + 2]));
            if (hi < 0 || lo < 0) break;
            run.push_back(static_cast<char>((hi << 4) | lo));
            i += 3;
        }
        if (run.empty()) {  // a lone percent sign stays as it is
            out.push_back('%');
            ++i;
            continue;
        }
        // One invalid run makes the whole result absent.
        if (!appendFromGB18030(run, out)) return std::nullopt;
    }
    return out;
}

std::optional<std::string> Envelope::open(std::string_view body, bool* bodyWasUtf8) {
    bool utf8 = isValidUtf8(body);
    if (bodyWasUtf8) *bodyWasUtf8 = utf8;
    // A body that is not UTF-8 is deciphered as absent text, which gives "" (no JSON), so the
    // decoder can still report an empty answer for it.
    auto plain = TripleDES(utf8 ? std::optional<std::string>(std::string(body)) : std::nullopt, kDecrypt);
    if (!plain) return std::nullopt;
    return unescapeGB18030(*plain);
}

// Called only for the side effect of initialising the static cipher in desEde3Ecb.
void Envelope::warmUp() { desEde3Ecb(); }

}  // namespace ql
