#include "platform/DiskSpace.h"

#include <sys/statvfs.h>

#include <atomic>

namespace ql::DiskSpace {

namespace {

std::atomic<Source*> g_source{nullptr};

}  // namespace

std::optional<Space> ofFileSystem(const std::filesystem::path& folder) {
    // A download folder may not exist yet: ask about the nearest folder above it that does.
    std::filesystem::path p = folder;
    std::error_code ec;
    while (!p.empty() && !std::filesystem::exists(p, ec) && p != p.parent_path()) p = p.parent_path();
    struct statvfs st {};
    if (p.empty() || ::statvfs(p.c_str(), &st) != 0) return std::nullopt;
    return Space{static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize, static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize};
}

std::optional<Space> of(const std::filesystem::path& folder) {
    if (Source* source = g_source.load()) return source->of(folder);
    return ofFileSystem(folder);
}

void setSource(Source* source) { g_source.store(source); }

}  // namespace ql::DiskSpace
