#pragma once
// 设置, pushed by the settings button of the main frame: watching and downloading over WiFi only,
// pre-downloading the lessons that come next and the offline space they may take,
// logging in or out, the size of the news cache and clearing it, the version check, feedback,
// about, and the switches that link the app to QQ and the microblog. The list is built again
// every time the screen shows, and after anything that changes it.

#include "kit/NavBarScreen.h"

#include <cstdint>

namespace qlgui {

class GroupedList;
class ShareServices;
class ToggleSwitch;

class SettingsScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    void viewWillAppear() override;
    // Builds the rows again; the cache size is measured once here, not on every draw.
    void reload();

    GroupedList* list() const { return list_; }
    ToggleSwitch* wifiSwitch() const { return wifiSwitch_; }
    ToggleSwitch* preDownloadSwitch() const { return preDownloadSwitch_; }
    // Offers the offline space limits in a sheet; the choice is kept at once.
    void chooseOfflineLimit();
    ToggleSwitch* microblogSwitch() const { return microblogSwitch_; }
    ToggleSwitch* qqSwitch() const { return qqSwitch_; }
    // The screen's own QQ and microblog sign-ins, which the two switches turn on and off.
    ShareServices* shareServices() const { return sharing_; }

    // "清理资讯缓存 (nMb)": whole megabytes, rounded down.
    static QString cacheRowText(std::uint64_t bytes);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void wifiSwitched(bool on);
    void logInOrOut();
    void clearCache();
    void microblogSwitched(bool on);
    void qqSwitched(bool on);
    void preDownloadSwitched(bool on);

    GroupedList* list_;
    ShareServices* sharing_;
    ToggleSwitch* wifiSwitch_ = nullptr;
    ToggleSwitch* preDownloadSwitch_ = nullptr;
    ToggleSwitch* microblogSwitch_ = nullptr;
    ToggleSwitch* qqSwitch_ = nullptr;
};

}  // namespace qlgui
