#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace qlgui {

namespace {

constexpr int kAnswerMs = 1000;

// A short name (the socket lives in the temp folder, where path lengths are limited) that is the
// same for every spelling of one folder.
QString socketNameFor(const QString& dataFolder) {
    const QString canonical = QDir(dataFolder).canonicalPath();
    const QString folder = canonical.isEmpty() ? QDir(dataFolder).absolutePath() : canonical;
    return "qinglan-" + QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), name_(socketNameFor(dataFolder)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = server_.nextPendingConnection()) {
            // The caller writes the address it was opened with, if any, and hangs up.
            connect(caller, &QLocalSocket::disconnected, this, [this, caller] {
                const QString url = QString::fromUtf8(caller->readAll()).trimmed();
                caller->deleteLater();
                emit activationRequested();
                if (!url.isEmpty()) emit urlOpened(url);
            });
        }
    });
}

bool SingleInstance::claim(const QString& openedUrl) {
    QLocalSocket running;
    running.connectToServer(name_);
    if (running.waitForConnected(kAnswerMs)) {
        if (!openedUrl.isEmpty()) {
            running.write(openedUrl.toUtf8() + "\n");
            running.waitForBytesWritten(kAnswerMs);
        }
        running.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left behind by a client that died is removed first.
    QLocalServer::removeServer(name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket the client still runs, only unguarded.
    if (!server_.listen(name_)) qWarning("qinglan: cannot listen on %s: %s", qPrintable(name_), qPrintable(server_.errorString()));
    return true;
}

}  // namespace qlgui
