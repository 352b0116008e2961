#pragma once
// One running client per data folder: the first `qinglan` on a folder listens on a local socket
// named after that folder; a later one finds it there, asks it to come to the front (handing it
// an address opened with the app, if any) and leaves, so that two copies never work on the same
// database and downloads.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace qlgui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);

    // True when no other client runs on the folder: this one now listens. False when another one
    // answered; it has been asked to show itself, and handed `openedUrl` when there is one.
    bool claim(const QString& openedUrl = {});
    const QString& socketName() const { return name_; }

signals:
    // A later client on the same folder asked this one to show itself.
    void activationRequested();
    // A later client was started with an address of the app's scheme.
    void urlOpened(const QString& url);

private:
    QString name_;
    QLocalServer server_;
};

}  // namespace qlgui
