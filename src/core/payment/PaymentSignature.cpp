#include "payment/PaymentSignature.h"

namespace ql {

struct RsaSigningKey::State {};
struct RsaVerifyingKey::State {};

RsaSigningKey::RsaSigningKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
RsaSigningKey::~RsaSigningKey() = default;
std::shared_ptr<const RsaSigningKey> RsaSigningKey::fromPkcs8Base64(std::string_view) { return nullptr; }
std::optional<std::string> RsaSigningKey::sign(std::string_view) const { return std::nullopt; }

RsaVerifyingKey::RsaVerifyingKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
RsaVerifyingKey::~RsaVerifyingKey() = default;
std::shared_ptr<const RsaVerifyingKey> RsaVerifyingKey::fromSpkiBase64(std::string_view) { return nullptr; }
bool RsaVerifyingKey::verify(std::string_view, std::string_view) const { return false; }

std::string percentEncodeAll(std::string_view text) { return std::string(text); }
std::optional<std::string> percentDecodeStrict(std::string_view text) { return std::string(text); }

}  // namespace ql
