#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace qlgui {

namespace {

constexpr int kAnswerMs = 1000;
// The server binds first at "<path>XXXXXX/s" and renames the socket into place, so the path must
// leave room for that in a socket address.
constexpr qsizetype kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1 - 8;

// A folder in which only this user can create the socket: theirs, and writable by no one else.
bool isOwnClosedFolder(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The socket inside the data folder, the same for every spelling of it; when that path is too
// long for a socket, one named after the folder in the user's runtime folder.
QString socketPathFor(const QString& dataFolder) {
    const QString canonical = QDir(dataFolder).canonicalPath();
    const QString folder = canonical.isEmpty() ? QDir(dataFolder).absolutePath() : canonical;
    const QString inFolder = folder + "/qinglan.socket";
    if (QFile::encodeName(inFolder).size() <= kMaxSocketPath && isOwnClosedFolder(folder)) return inFolder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/') || !isOwnClosedFolder(runtime)) return {};
    const QString named = runtime + "/qinglan-" +
                          QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QFile::encodeName(named).size() <= kMaxSocketPath ? named : QString();
}

// The user of the process at the other end of a connected socket, as the system knows it.
std::optional<uid_t> peerUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return std::nullopt;
    return peer.uid;
}

bool isOwnUser(int fd) { return peerUser(fd) == ::geteuid(); }

std::optional<sockaddr_un> addressOf(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    if (bytes.isEmpty() || bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    return address;
}

// Waits up to `ms` for `events` on `fd`.
bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int n;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return n > 0 && (p.revents & events);
}

// A connection to the client listening at `address`, or -1 when none answers within `ms`.
int connectTo(const sockaddr_un& address, int ms) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    int error = 0;
    socklen_t length = sizeof error;
    if (errno == EAGAIN && waitFor(fd, POLLOUT, ms) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
        error == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Writes all of `bytes`, waiting up to `ms` for room each time.
bool writeAll(int fd, const QByteArray& bytes, int ms) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += n;
        else if (n < 0 && errno == EINTR) continue;
        else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, ms)) continue;
        else return false;
    }
    return true;
}

// One caller on the listening socket: what it says until it hangs up, unless it says too much or
// takes too long, when it is cut off unheard.
class Caller : public QObject {
public:
    using Heard = std::function<void(const QString& url)>;
    Caller(int fd, QObject* parent, Heard heard)
        : QObject(parent), fd_(fd), readable_(new QSocketNotifier(fd, QSocketNotifier::Read, this)), heard_(std::move(heard)) {
        connect(readable_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(SingleInstance::kConnectionMs, this, [this] { end(false); });
    }
    ~Caller() override {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void read() {
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                said_.append(buffer, n);
                if (said_.size() > SingleInstance::kMaxMessageBytes) return end(false);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                return;
            } else {
                return end(true);  // hung up (or the connection broke): what it said counts
            }
        }
    }

    void end(bool heard) {
        if (fd_ < 0) return;
        readable_->setEnabled(false);
        ::close(fd_);
        fd_ = -1;
        deleteLater();
        if (heard) heard_(QString::fromUtf8(said_).trimmed());
    }

    int fd_;
    QSocketNotifier* readable_;
    QByteArray said_;
    Heard heard_;
};

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), name_(socketPathFor(dataFolder)) {}

SingleInstance::~SingleInstance() {
    if (listening_ < 0) return;
    ::close(listening_);
    ::unlink(QFile::encodeName(name_).constData());
}

bool SingleInstance::claim(const QString& openedUrl) {
    if (name_.isEmpty()) {
        qWarning("qinglan: no private place for the single-instance socket; running without one");
        return true;
    }
    const auto address = addressOf(name_);
    if (!address) return true;
    if (const int running = connectTo(*address, kAnswerMs); running >= 0) {
        const bool own = isOwnUser(running);
        if (own && !openedUrl.isEmpty()) writeAll(running, openedUrl.toUtf8() + "\n", kAnswerMs);
        ::close(running);
        if (own) return false;
        // Not ours: it hears nothing, and its socket is replaced by this client's.
        qWarning("qinglan: the socket %s belongs to another user; taking its place", qPrintable(name_));
    }
    // Without the socket the client still runs, only unguarded.
    if (!listen()) qWarning("qinglan: cannot listen on %s: %s", qPrintable(name_), std::strerror(errno));
    return true;
}

// Nobody of this user answers: a socket left behind by a client that died is replaced. The new
// one is bound in a private folder of its own, made readable and writable by the user alone, and
// only then moved into place, so no one else can reach it in between.
bool SingleInstance::listen() {
    const QByteArray path = QFile::encodeName(name_);
    QByteArray folder = path + "XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const QByteArray bound = folder + "/s";
    const auto address = addressOf(QFile::decodeName(bound));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool ok = address && fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
                    ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 16) == 0 &&
                    ::rename(bound.constData(), path.constData()) == 0;
    const int saved = errno;
    ::unlink(bound.constData());
    ::rmdir(folder.constData());
    if (!ok) {
        if (fd >= 0) ::close(fd);
        errno = saved;
        return false;
    }
    listening_ = fd;
    callers_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(callers_, &QSocketNotifier::activated, this, [this] { acceptCallers(); });
    return true;
}

void SingleInstance::acceptCallers() {
    for (int caller; (caller = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) take(caller);
}

void SingleInstance::take(int caller) {
    if (!isOwnUser(caller)) {
        qWarning("qinglan: hung up on a process of another user at %s", qPrintable(name_));
        ::close(caller);
        return;
    }
    // The caller writes the address it was opened with, if any, and hangs up.
    new Caller(caller, this, [this](const QString& url) {
        emit activationRequested();
        if (!url.isEmpty()) emit urlOpened(url);
    });
}

}  // namespace qlgui
