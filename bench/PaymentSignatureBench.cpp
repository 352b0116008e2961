// Signing a payment string and verifying a payment result against OpenSSL's own RSA-1024 sign and
// verify of a SHA-1 digest with a prepared context (what `openssl speed rsa1024` times). Ours adds
// the order string, the digest, Base64 and percent-encoding, or the result's fields; it should stay
// within 1.2 times the bare operation.

#include "payment/PaymentClient.h"
#include "payment/PaymentOrder.h"
#include "payment/PaymentResult.h"
#include "platform/FileUtil.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

// Parsed once, on first use, from the payment key file under the source tree; every benchmark
// below takes its partner, merchant key pair and payment service key pair from it.
const nlohmann::json& demoKeys() {
    static const nlohmann::json keys =
        nlohmann::json::parse(*ql::readWholeFile(std::string(QINGLAN_SOURCE_DIR) + "/resources/service/payment-keys.json"));
    return keys;
}

// Built once from a configuration holding only a payment section: the merchant's private key signs
// orders, and the service's public key verifies results.
const ql::PaymentSettings& settings() {
    static const ql::PaymentSettings s = ql::PaymentSettings::fromConfig(
        {{"payment",
          {{"partner", demoKeys()["partner"]},
           {"merchantKey", demoKeys()["merchant"]["privateKey"]},
           {"serviceKey", demoKeys()["paymentService"]["publicKey"]}}}},
        "127.0.0.1:8701");
    return s;
}

// One fixed order serves both for signing and as the order a result is checked against, so the
// result's fields match it.
const ql::PaymentOrder kOrder{"20260101000042", "299"};

// A paid result as the payment service would send it: the order string plus success="true", signed
// with the service's private key so that check() verifies it with the service's public key in
// settings(). It is made once, so no signing falls inside the timed loops.
const ql::PaymentResult& paidResult() {
    static const ql::PaymentResult r = [] {
        ql::PaymentResult result;
        result.status = ql::kStatusPaid;
        result.resultText = kOrder.orderString(settings()) + "&success=\"true\"";
        result.signature =
            *ql::RsaSigningKey::fromPkcs8Base64(demoKeys()["paymentService"]["privateKey"].get<std::string>())->sign(result.resultText);
        return result;
    }();
    return r;
}

// The same key as OpenSSL's own objects, read through the PEM form.
struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
// Deleters that let unique_ptr free the OpenSSL objects.
struct CtxFree { void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); } };
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// Wraps bare Base64 in PEM armour, 64 characters a line (216 characters give lines of 64, 64, 64
// and 24). "PRIVATE KEY" reads PKCS#8 and "PUBLIC KEY" reads SubjectPublicKeyInfo. The BIO is
// freed at once; the returned pointer is null when the key does not parse.
std::unique_ptr<EVP_PKEY, PkeyFree> opensslKey(const std::string& base64, bool isPrivate) {
    std::string label = isPrivate ? "PRIVATE KEY" : "PUBLIC KEY";
    std::string pem = "-----BEGIN " + label + "-----\n";
    for (size_t i = 0; i < base64.size(); i += 64) pem += base64.substr(i, 64) + "\n";
    pem += "-----END " + label + "-----\n";
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return std::unique_ptr<EVP_PKEY, PkeyFree>(key);
}

// The init call must come before the padding and digest settings, which apply to an operation
// already begun. It is all done once, so the loop times only the RSA operation.
Ctx preparedContext(EVP_PKEY* key, int (*init)(EVP_PKEY_CTX*)) {
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    init(ctx.get());
    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1());
    return ctx;
}

void BM_OpenSslRsa1024Sign(benchmark::State& state) {
    auto key = opensslKey(demoKeys()["merchant"]["privateKey"], true);
    auto ctx = preparedContext(key.get(), EVP_PKEY_sign_init);
    // A fixed 20-byte digest, the length of SHA-1: signing only pads and exponentiates the digest
    // it is given, whatever its bytes. The 256-byte buffer is larger than the 128 bytes of an
    // RSA-1024 signature.
    unsigned char digest[20] = {1, 2, 3};
    unsigned char signature[256];
    for (auto _ : state) {
        // Reset each pass, because EVP_PKEY_sign overwrites it with the signature's length.
        size_t size = sizeof signature;
        if (EVP_PKEY_sign(ctx.get(), signature, &size, digest, sizeof digest) != 1) state.SkipWithError("sign failed");
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(BM_OpenSslRsa1024Sign);

void BM_SignPaymentString(benchmark::State& state) {
    for (auto _ : state) {
        auto text = kOrder.signedString(settings());
        if (!text) state.SkipWithError("no signature");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SignPaymentString);

void BM_OpenSslRsa1024Verify(benchmark::State& state) {
    auto signingKey = opensslKey(demoKeys()["paymentService"]["privateKey"], true);
    auto signer = preparedContext(signingKey.get(), EVP_PKEY_sign_init);
    auto key = opensslKey(demoKeys()["paymentService"]["publicKey"], false);
    auto ctx = preparedContext(key.get(), EVP_PKEY_verify_init);
    unsigned char digest[20] = {1, 2, 3};
    unsigned char signature[256];
    size_t size = sizeof signature;
    // One genuine signature, made outside the loop; afterwards size holds its real length.
    EVP_PKEY_sign(signer.get(), signature, &size, digest, sizeof digest);
    for (auto _ : state) {
        if (EVP_PKEY_verify(ctx.get(), signature, size, digest, sizeof digest) != 1) state.SkipWithError("verify failed");
    }
}
BENCHMARK(BM_OpenSslRsa1024Verify);

// The check of a 9000 result for the order being paid: its fields, then the signature.
void BM_VerifyPaymentResult(benchmark::State& state) {
    const auto& result = paidResult();
    for (auto _ : state) {
        // Each pass checks the result's fields against kOrder, then the signature.
        auto verdict = result.check(kOrder, settings());
        if (!verdict.paid()) state.SkipWithError("not paid");
        benchmark::DoNotOptimize(verdict);
    }
}
BENCHMARK(BM_VerifyPaymentResult);

// The same from the URL the app is opened with (reading it included), for reference.
void BM_ReadAndVerifyResultUrl(benchmark::State& state) {
    // The URL is built once; each pass then times parsing it with fromUrl as well as check().
    const std::string url = paidResult().toUrl(ql::kAppUrlScheme);
    for (auto _ : state) {
        auto verdict = ql::PaymentResult::fromUrl(url)->check(kOrder, settings());
        if (!verdict.paid()) state.SkipWithError("not paid");
        benchmark::DoNotOptimize(verdict);
    }
}
BENCHMARK(BM_ReadAndVerifyResultUrl);

}  // namespace
