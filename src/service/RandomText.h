#pragma once
// Random texts that are hard to guess: payment tickets, tokens and codes.

#include <string>

namespace qlsvc {

// 2 × `bytes` lower-case hex digits from the system's random source.
std::string randomHex(size_t bytes);

}  // namespace qlsvc
