#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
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
std::optional<uid_t> peerUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return std::nullopt;
    return peer.uid;
}

bool isOwnUser(const QLocalSocket& socket) { return peerUser(socket) == ::geteuid(); }

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), name_(socketPathFor(dataFolder)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = server_.nextPendingConnection()) take(caller);
    });
}

void SingleInstance::take(QLocalSocket* caller) {
    if (!isOwnUser(*caller)) {
        qWarning("qinglan: hung up on a process of another user at %s", qPrintable(name_));
        caller->abort();
        caller->deleteLater();
        return;
    }
    // The caller writes the address it was opened with, if any, and hangs up. One that says too
    // much or takes too long is cut off and heard no further.
    struct Call {
        QByteArray said;
        bool refused = false;
    };
    auto call = std::make_shared<Call>();
    auto refuse = [caller, call] {
        call->refused = true;
        call->said.clear();
        caller->abort();
    };
    auto listen = [caller, call, refuse] {
        if (call->refused) return;
        call->said += caller->readAll();
        if (call->said.size() > kMaxMessageBytes) refuse();
    };
    QTimer::singleShot(kConnectionMs, caller, refuse);
    connect(caller, &QLocalSocket::readyRead, this, listen);
    connect(caller, &QLocalSocket::disconnected, this, [this, caller, call, listen] {
        listen();
        caller->deleteLater();
        if (call->refused) return;
        const QString url = QString::fromUtf8(call->said).trimmed();
        emit activationRequested();
        if (!url.isEmpty()) emit urlOpened(url);
    });
}

bool SingleInstance::claim(const QString& openedUrl) {
    if (name_.isEmpty()) {
        qWarning("qinglan: no private place for the single-instance socket; running without one");
        return true;
    }
    QLocalSocket running;
    running.connectToServer(name_);
    if (running.waitForConnected(kAnswerMs)) {
        if (isOwnUser(running)) {
            if (!openedUrl.isEmpty()) {
                running.write(openedUrl.toUtf8() + "\n");
                running.waitForBytesWritten(kAnswerMs);
            }
            running.disconnectFromServer();
            return false;
        }
        // Not ours: it hears nothing, and its socket is replaced by this client's.
        qWarning("qinglan: the socket %s belongs to another user; taking its place", qPrintable(name_));
        running.abort();
    }
    // Nobody of this user answers: a socket left behind by a client that died is removed first.
    QLocalServer::removeServer(name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket the client still runs, only unguarded.
    if (!server_.listen(name_)) qWarning("qinglan: cannot listen on %s: %s", qPrintable(name_), qPrintable(server_.errorString()));
    return true;
}

}  // namespace qlgui
