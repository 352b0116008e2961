/*
 * Reads and writes whole files through POSIX calls and std::filesystem. readRegularFile opens
 * without following links or blocking, checks type and size on the open descriptor, and reads one
 * byte past the size. writeFileAtomically writes a uniquely named temporary beside the target and
 * renames it over the target; asideName and keepAside move a damaged file to a free name. Failures
 * are reported as nullopt, false or a FileProblem.
 */
#include "platform/FileUtil.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

namespace ql {

// An empty file gives an empty string: only a failed open or a read error (bad) gives nothing.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, size_t maxBytes, FileProblem* problem) {
    auto fail = [problem](FileProblem why) -> std::optional<std::string> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return fail(FileProblem::Missing);
        // ELOOP: a symlink; ENXIO: a socket, or a device without its driver.
        return fail(errno == ELOOP || errno == ENXIO ? FileProblem::NotRegular : FileProblem::CannotRead);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(FileProblem::CannotRead);
    // fstat works on the open descriptor, not the name, so the checks apply to what was actually
    // opened even if the name is replaced meanwhile.
    if (!S_ISREG(st.st_mode)) return fail(FileProblem::NotRegular);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return fail(FileProblem::TooLarge);
    // One byte more than the size is asked for, so that a file growing past the limit is noticed.
    std::string data(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        // An interrupted read is retried, not treated as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(FileProblem::CannotRead);
        // End of file; a file that shrank since fstat is returned at its shorter length.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // With maxBytes 100 and a size of 100 at fstat, a file that grows yields 101 bytes here and is
    // refused.
    if (got > maxBytes) return fail(FileProblem::TooLarge);
    data.resize(got);
    return data;
}

std::filesystem::path asideName(const std::filesystem::path& path) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto aside = path;
    aside += ".corrupt-" + std::to_string(stamp);
    // A second damaged copy within the same second must not replace the first.
    std::error_code ec;
    // symlink_status also counts a dangling link as taken, so it is never replaced.
    for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n) {
        aside = path;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    return aside;
}

std::filesystem::path keepAside(const std::filesystem::path& path) {
    auto aside = asideName(path);
    std::error_code ec;
    // Any rename error is ignored; the planned name is returned either way.
    std::filesystem::rename(path, aside, ec);
    return aside;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, unsigned mode, Durability durability) {
    // The process id and a counter shared by all threads keep concurrent temporaries apart.
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    auto temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const char* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    const bool synced = durability == Durability::Synced;
    // fchmod sets the exact mode, since the mode given to open is narrowed by the umask.
    ok = ok && ::fchmod(fd, mode) == 0 && (!synced || ::fsync(fd) == 0);
    // close always runs, and its failure counts too, since a write error may first show up there.
    ok = (::close(fd) == 0) && ok;
    // Renaming within the same folder replaces the target in one step; on failure the temporary is
    // removed.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (!synced) return true;
    // The folder's fsync makes the rename itself survive a power loss; if the folder cannot be
    // opened, true is still returned.
    int dir = ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Only a folder owned by this user is narrowed; one owned by another user is accepted as it
    // stands.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    return true;
}

}  // namespace ql
