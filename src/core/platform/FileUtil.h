#pragma once
// Whole-file reads and atomic writes, shared by the preferences store and the response cache, and
// the user's private folders.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ql {

std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Why readRegularFile gave nothing.
enum class FileProblem {
    Missing,         // no such file
    NotRegular,      // a symlink, FIFO, socket, device or folder: never followed nor waited on
    TooLarge,        // more than the bytes allowed
    CannotRead,      // a passing condition (permissions, no file descriptors left, I/O error)
};

// The content of a regular file of at most maxBytes, for files whose place anyone may fill: opened
// with O_NOFOLLOW | O_NONBLOCK, so that neither a link nor a FIFO can make the read hang or run
// without end.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, size_t maxBytes,
                                           FileProblem* problem = nullptr);

// "<path>.corrupt-<seconds since the epoch>", a free name beside the file for keeping a damaged
// copy (with "-<n>" added when that name is taken).
std::filesystem::path asideName(const std::filesystem::path& path);
// Renames a damaged file (or whatever sits in its place) to its asideName, so that it is kept for
// inspection and no longer read; returns that name.
std::filesystem::path keepAside(const std::filesystem::path& path);

// Whether a write waits until the content is on the disk, so that it survives a power loss.
enum class Durability { Synced, Unsynced };

// Writes a temporary file beside the target, fsyncs it, renames it over the target and fsyncs
// the folder, so a reader sees the old or the new content, never a mix. Creates missing folders.
// Unsynced leaves out both fsyncs: still never a mix while the system runs, but what a power
// loss leaves under the name may be incomplete, so it suits only files whose readers can tell.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644,
                         Durability durability = Durability::Synced);

// Makes `folder` (its missing parents as usual) a folder of this user alone, mode 0700, for files
// that hold the user's secrets. One already there is narrowed to 0700 when it is this user's.
// False when it is not a folder afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);

}  // namespace ql
