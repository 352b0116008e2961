#pragma once
// One running client per data folder: the first `qinglan` on a folder listens on a local socket
// inside that folder (or, when the folder's path is too long for a socket, in the user's private
// runtime folder); a later one finds it there, asks it to come to the front (handing it an
// address opened with the app, if any) and leaves, so that two copies never work on the same
// database and downloads.
//
// Only the user's own processes take part: the socket lives where no one else can create it,
// and either end hangs up on a peer of another user. A caller says at most kMaxMessageBytes and
// is cut off after kConnectionMs; a socket nobody answers on is replaced.

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace qlgui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr int kConnectionMs = 2000;

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    // The socket goes with the client that listens on it.
    ~SingleInstance() override;

    // True when no other client of this user runs on the folder: this one now listens. False when
    // another one answered; it has been asked to show itself, and handed `openedUrl` when there is
    // one.
    bool claim(const QString& openedUrl = {});
    // The socket's path; empty when there is no place for it (the client then runs unguarded).
    const QString& socketName() const { return name_; }

signals:
    // A later client on the same folder asked this one to show itself.
    void activationRequested();
    // A later client was started with an address of the app's scheme.
    void urlOpened(const QString& url);

private:
    bool listen();
    void acceptCallers();
    void take(int caller);

    QString name_;
    int listening_ = -1;  // the listening socket, once claimed
    QSocketNotifier* callers_ = nullptr;
};

}  // namespace qlgui
