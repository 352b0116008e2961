#pragma once
// The application delegate: prepares the shared services once, builds the window with the one
// navigation stack whose root is the main frame, rebuilds that frame after a registration, and
// hands URLs opened by other apps (the payment result) to the payment handling.

#include "app/ScreenNavigator.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace qlgui {

class NavigationStack;
class PhoneWindow;
class MainFrame;

class App : public QObject {
    Q_OBJECT
public:
    explicit App(PhoneWindow* window, QObject* parent = nullptr);
    ~App() override;

    bool launch();
    // An address of the app's scheme opened the app (the payment client's result). Always
    // reports the URL as handled.
    bool handleOpenURL(const QString& url);
    void registerSuccessful();
    // Has the pictures of the first frame decoded on the other core while the window is built.
    static void prefetchFirstFramePictures();
    // Clears both play-record lists, in the database and in memory.
    static void clearPlayRecords();

    PhoneWindow* window() const { return window_; }
    NavigationStack* navigationStack() const;
    MainFrame* mainFrame() const;
    Navigator* navigator() { return &navigator_; }

private:
    void buildMainFrame();

    PhoneWindow* window_;
    QPointer<NavigationStack> navigationStack_;
    QPointer<MainFrame> mainFrame_;
    ScreenNavigator navigator_;
    ql::ObserverToken registerObserver_;
};

}  // namespace qlgui
