#pragma once
// What a fuzz target does when a property fails: says which, and aborts, so that libFuzzer keeps
// the input and the corpus replay fails.

#include <cstdio>
#include <cstdlib>

namespace qlfuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", property);
    std::abort();
}

}  // namespace qlfuzz
