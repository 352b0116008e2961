#pragma once
// RSA signatures of the payment messages: SHA-1 digest, PKCS #1 v1.5 padding, Base64 without line
// breaks. A key is read once and then signs or verifies many texts; both classes are safe to use
// from several threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ql {

struct RsaKeyState;  // the OpenSSL key and a context prepared for it

// A private key that signs: the merchant's in the client, the payment service's in the stand-in.
class RsaSigningKey {
public:
    // `base64`: the PKCS#8 form of an RSA key as Base64, in one line or wrapped (spaces and line
    // breaks are ignored, as are PEM armour lines). Nothing when it is not a readable RSA key.
    static std::shared_ptr<const RsaSigningKey> fromPkcs8Base64(std::string_view base64);
    ~RsaSigningKey();

    // The Base64 signature of the UTF-8 bytes of `text`; nothing when OpenSSL refuses.
    std::optional<std::string> sign(std::string_view text) const;

private:
    explicit RsaSigningKey(std::unique_ptr<RsaKeyState> state);
    std::unique_ptr<RsaKeyState> state_;
};

// A public key that verifies: the payment service's in the client, the merchant's in the stand-in.
class RsaVerifyingKey {
public:
    // `base64`: X.509 SubjectPublicKeyInfo as Base64, with or without spaces and line breaks (PEM
    // armour lines are ignored too). Nothing when it is not a readable RSA public key.
    static std::shared_ptr<const RsaVerifyingKey> fromSpkiBase64(std::string_view base64);
    ~RsaVerifyingKey();

    // True when `signatureBase64` (plain Base64, not percent-encoded) is this key's signature of
    // the UTF-8 bytes of `text`. Malformed Base64 is simply not valid.
    bool verify(std::string_view text, std::string_view signatureBase64) const;

private:
    explicit RsaVerifyingKey(std::unique_ptr<RsaKeyState> state);
    std::unique_ptr<RsaKeyState> state_;
};

// Letters and digits of ASCII stay; every other byte becomes "%" and two upper-case hex digits
// ("+" -> "%2B", "/" -> "%2F", "=" -> "%3D", "，" -> "%EF%BC%8C").
std::string percentEncodeAll(std::string_view text);
// Undoes any %XX; nothing when a "%" is not followed by two hex digits. "+" stays "+".
std::optional<std::string> percentDecodeStrict(std::string_view text);

}  // namespace ql
