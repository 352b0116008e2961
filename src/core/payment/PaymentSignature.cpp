/*
 * Signs and verifies texts with RSA keys over a SHA-1 digest with PKCS #1 v1.5 padding, and
 * percent-encodes texts. A key text goes through keyBody, base64Decode and an OpenSSL decoder into
 * an EVP_PKEY; RsaKeyState::load then prepares one sign or verify context for it, which the key
 * object keeps for its lifetime. sign and verify compute the digest without a lock and hold the
 * state's mutex only around the call on the shared context. The percent helpers stand apart from
 * the keys.
 */
#include "payment/PaymentSignature.h"

#include "platform/Base64.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <mutex>

namespace ql {

namespace {

// Deleters that let unique_ptr free each OpenSSL object with its own free function, so every early
// return releases whatever was already made.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX* c) const { OSSL_DECODER_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// The Base64 body of a key text: armour lines ("-----BEGIN ...-----") and all white space left out.
std::string keyBody(std::string_view text) {
    std::string out;
    size_t start = 0;
    // Splits on '\n'; a last line without one ends at the text's end, and start then passes
    // text.size(), which ends the loop.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A line holding five dashes is dropped whole, so both BEGIN and END lines go; '-' is not
        // in the Base64 alphabet, so no body line is lost.
        if (line.find("-----") != std::string_view::npos) continue;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

// `structure` names the ASN.1 form and `selection` the key parts that must be present. Null when
// the Base64 is malformed, no decoder fits, bytes are left over or the key is not RSA.
PkeyPtr decodeRsaKey(std::string_view base64, const char* structure, int selection) {
    auto der = base64Decode(keyBody(base64));
    if (!der) return nullptr;
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> decoder(
        OSSL_DECODER_CTX_new_for_pkey(&raw, "DER", structure, "RSA", selection, nullptr, nullptr));
    if (!decoder) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(der->data());
    size_t left = der->size();
    // left == 0 rejects bytes trailing after a complete key structure.
    bool ok = OSSL_DECODER_from_data(decoder.get(), &p, &left) == 1 && left == 0;
    // Owned before the checks, so a key the decoder set is freed on every failing path.
    PkeyPtr key(raw);
    if (!ok || !key || !EVP_PKEY_is_a(key.get(), "RSA")) {
        // Empties this thread's OpenSSL error queue, so the failure is not read later as the error
        // of an unrelated call.
        ERR_clear_error();
        return nullptr;
    }
    return key;
}

// A context set up once for SHA-1 with PKCS #1 v1.5 padding; `init` is EVP_PKEY_sign_init or
// EVP_PKEY_verify_init.
PkeyCtxPtr prepareContext(EVP_PKEY* key, int (*init)(EVP_PKEY_CTX*)) {
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) != 1) {
        ERR_clear_error();
        return nullptr;
    }
    return ctx;
}

// False when any step fails or the digest is not 20 bytes long; `digest` is then not to be used.
bool sha1(std::string_view text, unsigned char (&digest)[20]) {
    // The digest is fetched once and each thread keeps its context: fetching and setting up anew
    // on every call costs as much as the digest of a payment text.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    // One context per thread, so concurrent callers never share it; EVP_DigestInit_ex2 resets it
    // on every call.
    thread_local std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned int size = 0;
    return md && ctx && EVP_DigestInit_ex2(ctx.get(), md, nullptr) == 1 &&
           EVP_DigestUpdate(ctx.get(), text.data(), text.size()) == 1 && EVP_DigestFinal_ex(ctx.get(), digest, &size) == 1 &&
           size == 20;
}

}  // namespace

// A context serves one operation at a time, hence the lock.
struct RsaKeyState {
    PkeyPtr key;
    PkeyCtxPtr ctx;
    std::mutex mutex;

    // `init` is EVP_PKEY_sign_init or EVP_PKEY_verify_init. Nothing when the key is unreadable.
    static std::unique_ptr<RsaKeyState> load(std::string_view base64, const char* structure, int selection,
                                             int (*init)(EVP_PKEY_CTX*)) {
        // Both the key and its context must succeed; a key that decodes but cannot be prepared
        // still gives nothing.
        auto state = std::make_unique<RsaKeyState>();
        state->key = decodeRsaKey(base64, structure, selection);
        if (state->key) state->ctx = prepareContext(state->key.get(), init);
        return state->ctx ? std::move(state) : nullptr;
    }
};

RsaSigningKey::RsaSigningKey(std::unique_ptr<RsaKeyState> state) : state_(std::move(state)) {}
RsaSigningKey::~RsaSigningKey() = default;

std::shared_ptr<const RsaSigningKey> RsaSigningKey::fromPkcs8Base64(std::string_view base64) {
    // The key-pair selection makes the decoder require the private parts, so a public key alone is
    // refused.
    auto state = RsaKeyState::load(base64, "PrivateKeyInfo", OSSL_KEYMGMT_SELECT_KEYPAIR, EVP_PKEY_sign_init);
    // The constructor is private, so make_shared cannot reach it; the object is made with new
    // inside the class's own member.
    return state ? std::shared_ptr<const RsaSigningKey>(new RsaSigningKey(std::move(state))) : nullptr;
}

std::optional<std::string> RsaSigningKey::sign(std::string_view text) const {
    unsigned char digest[20];
    // The digest is taken before the lock, so only the signing step is serialised.
    if (!sha1(text, digest)) return std::nullopt;
    unsigned char signature[1024];  // room for keys of up to 8192 bits
    size_t size = sizeof signature;
    std::lock_guard lock(state_->mutex);
    // Checked first so that a key whose signature would exceed the 1024-byte buffer gives nothing.
    if (EVP_PKEY_size(state_->key.get()) > static_cast<int>(sizeof signature) ||
        EVP_PKEY_sign(state_->ctx.get(), signature, &size, digest, sizeof digest) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    return base64Encode(std::string_view(reinterpret_cast<const char*>(signature), size));
}

RsaVerifyingKey::RsaVerifyingKey(std::unique_ptr<RsaKeyState> state) : state_(std::move(state)) {}
RsaVerifyingKey::~RsaVerifyingKey() = default;

std::shared_ptr<const RsaVerifyingKey> RsaVerifyingKey::fromSpkiBase64(std::string_view base64) {
    auto state = RsaKeyState::load(base64, "SubjectPublicKeyInfo", OSSL_KEYMGMT_SELECT_PUBLIC_KEY, EVP_PKEY_verify_init);
    return state ? std::shared_ptr<const RsaVerifyingKey>(new RsaVerifyingKey(std::move(state))) : nullptr;
}

bool RsaVerifyingKey::verify(std::string_view text, std::string_view signatureBase64) const {
    unsigned char signature[1024];  // as in sign: keys of up to 8192 bits
    // A signature longer than 1024 bytes does not fit and gives nothing, so verification is false.
    auto size = base64DecodeInto(signatureBase64, signature);
    unsigned char digest[20];
    if (!size || !sha1(text, digest)) return false;
    std::lock_guard lock(state_->mutex);
    // Only 1 means valid; 0 (mismatch) and negative values (errors) both give false.
    if (EVP_PKEY_verify(state_->ctx.get(), signature, *size, digest, sizeof digest) == 1) return true;
    ERR_clear_error();
    return false;
}

// Worked example: "a+b" gives "a%2Bb", since '+' is 0x2B, c >> 4 is 2 and c & 15 is 11, which is
// 'B'.
std::string percentEncodeAll(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserves the worst case, in which every byte becomes three characters.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> percentDecodeStrict(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Fewer than two characters follow the '%': for "%4", i is 0 and 2 >= 2, so the text is
        // refused.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Lower-case digits are accepted too: "%2b" gives 2 * 16 + 11 = 43, which is '+'.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

}  // namespace ql
