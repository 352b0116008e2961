#pragma once
// A client stopped by the system (SIGTERM, as at logout or shutdown) or from its terminal (SIGINT)
// leaves as when its window closes: the application quits, and the settings are written and the
// database closed on the way out. The signal handler only writes a byte to a pipe; the quit comes
// from the event loop.

#include <QObject>

class QSocketNotifier;

namespace qlgui {

class QuitOnSignal : public QObject {
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    // The signals get their default handling back.
    ~QuitOnSignal() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qlgui
