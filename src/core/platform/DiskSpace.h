#pragma once
// Free and total space of the file system that holds a folder. The answer comes from a Source:
// the file system's own (statvfs) unless another was set, so that a test can pose a disk nearly
// full behind the same interface without filling one.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ql::DiskSpace {

struct Space {
    std::uint64_t freeBytes = 0;   // available to an ordinary user
    std::uint64_t totalBytes = 0;
};

// Where the answers come from.
class Source {
public:
    virtual ~Source() = default;
    virtual std::optional<Space> of(const std::filesystem::path& folder) = 0;
};

// Nothing when the folder (or the nearest existing folder above it) cannot be examined.
std::optional<Space> of(const std::filesystem::path& folder);
// The file system's answer, whatever source is set.
std::optional<Space> ofFileSystem(const std::filesystem::path& folder);
// Makes `source` answer of() (not owned; it must outlive its use); null gives the file system back.
void setSource(Source* source);

}  // namespace ql::DiskSpace
