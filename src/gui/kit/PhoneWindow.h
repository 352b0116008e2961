#pragma once
// The phone: a fixed 320 × 568 window with the 20-point status bar (network type, clock,
// network activity spinner) above the content.

#include <QLabel>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qlgui {

class Spinner;

class PhoneStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit PhoneStatusBar(QWidget* parent = nullptr);

    QString networkText() const { return network_->text(); }
    QString timeText() const { return clock_->text(); }
    bool activityShown() const;

    // Where the network type comes from: "wifi", "3g" or "NONET". The default asks the core's
    // probe, which may take a moment, so it always runs on a worker thread.
    using NetworkSource = std::function<std::string()>;
    void setNetworkSource(NetworkSource source);
    // Starts a fresh reading now (it arrives asynchronously).
    void refreshNetwork();

    // The text shown for a network type.
    static QString networkLabel(const std::string& type);

    // Where the shown time comes from (the system's local time unless set); it is asked once
    // a second, and at once when set.
    using TimeSource = std::function<QTime()>;
    void setTimeSource(TimeSource source);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void tick();

    QLabel* network_;
    QLabel* clock_;
    Spinner* activity_;
    QTimer activityTimer_;
    QTimer clockTimer_;
    QTimer networkTimer_;
    NetworkSource source_;
    TimeSource time_;
    // Shared with the worker so that a reading in flight is never started twice.
    std::shared_ptr<std::atomic<bool>> probing_;
};

class PhoneWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhoneWindow(QWidget* parent = nullptr);

    // Lays the widget below the status bar, taking ownership; the previous content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    PhoneStatusBar* statusBar() const { return status_; }

    // Turns the phone on its side (568 × 320, the status bar across the top) or back. The content
    // keeps its portrait size and is hidden meanwhile: what plays in landscape covers it anyway.
    void setLandscape(bool landscape);
    bool isLandscape() const { return width() > height(); }

protected:
    void resizeEvent(QResizeEvent*) override;
    // Keys nothing on the screens took (or that came while nothing had the focus) go to the
    // navigation stack of the content: the phone's back and enter.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PhoneStatusBar* status_;
    QPointer<QWidget> content_;
};

}  // namespace qlgui
