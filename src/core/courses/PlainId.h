#pragma once
// The video platform's ids that the app takes: letters and digits only, at most 64 of them. Ids
// become file and folder names of the downloads, so nothing else may pass.

#include <string_view>

namespace ql {

inline bool isPlainId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

}  // namespace ql
