/*
 * Turns bytes from OpenSSL's random generator into lower-case hex, two digits per byte, and throws
 * when the generator fails.
 */
#include "RandomText.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace qlsvc {

std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        // The high nibble comes first, so byte 0xa7 gives "a7".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

}  // namespace qlsvc
