/*
 * Shows the settings as a GroupedList of four sections, which reload builds from the preferences,
 * the login state, the pre-download settings, the share services and the measured cache size.
 * Switches and row taps go to private handlers that write those stores. Many handlers then call
 * reload, so the list is rebuilt rather than patched. Callbacks from alerts and sheets hold the
 * screen through a QPointer, so a screen that is gone is left alone.
 */
#include "account/SettingsScreen.h"

#include "account/AboutScreen.h"
#include "account/FeedbackScreen.h"
#include "account/LoginScreen.h"
#include "account/Logout.h"
#include "api/ResponseCache.h"
#include "download/PreDownloads.h"
#include "kit/Alert.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/ShareServices.h"
#include "kit/Style.h"
#include "kit/ToggleSwitch.h"
#include "kit/VersionCheckUI.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

#include <QPointer>

namespace qlgui {

namespace {

// Gives every row the same 16-point bold title and a height of 44. Rows left without a tap action,
// such as the switch rows, get an empty function.
GroupedList::Row row(const char* icon, const QString& title, std::function<void()> tapped = {}) {
    GroupedList::Row r;
    r.icon = icon;
    r.title = title;
    r.titleFont = Style::font(16, true);
    r.height = 44;
    r.tapped = std::move(tapped);
    return r;
}

}  // namespace

SettingsScreen::SettingsScreen(QWidget* parent)
    : NavBarScreen(QStringLiteral("设置"), QString(), std::nullopt, parent),
      list_(new GroupedList(this)),
      sharing_(new ShareServices(this)) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    // A sign-in or sign-out that has come to an end shows in the switches.
    sharing_->changed = [this] { reload(); };
    // The list, with its measured cache, is built as the screen shows.
}

QString SettingsScreen::cacheRowText(std::uint64_t bytes) {
    // Integer division by 1048576: 5,242,879 bytes gives 4, one byte short of 5.
    return QStringLiteral("%1 (%2Mb)").arg(QStringLiteral("清理资讯缓存")).arg(bytes / 1048576);
}

void SettingsScreen::viewWillAppear() { reload(); }

// Each call makes four new ToggleSwitch objects and overwrites the switch pointers. Code that kept
// an older pointer no longer sees the switch on screen.
void SettingsScreen::reload() {
    auto& prefs = ql::Preferences::standard();
    QPointer<SettingsScreen> self(this);
    // The switches are new with every list; their answers come back through `self`, as a
    // switch may outlive the screen in a closing alert.
    auto makeSwitch = [&](bool on, void (SettingsScreen::*switched)(bool)) {
        auto* toggle = new ToggleSwitch(on);
        // The connection already dies with the screen through `this`, but the slot still checks
        // `self` before calling the member handler through its pointer.
        connect(toggle, &QAbstractButton::toggled, this, [self, switched](bool checked) {
            if (self) (self->*switched)(checked);
        });
        return toggle;
    };
    // The switch is on only when the stored value is exactly "ONLYWIFIISON"; any other value shows
    // it off.
    wifiSwitch_ = makeSwitch(prefs.stringForKey("wifi") == "ONLYWIFIISON", &SettingsScreen::wifiSwitched);
    microblogSwitch_ = makeSwitch(sharing_->microblogOn(), &SettingsScreen::microblogSwitched);
    qqSwitch_ = makeSwitch(sharing_->qqOn(), &SettingsScreen::qqSwitched);
    preDownloadSwitch_ = makeSwitch(ql::PreDownloads::enabled(), &SettingsScreen::preDownloadSwitched);

    const bool user = ql::LoginState::isLoggedIn();
    auto wifi = row("setting_wifi.png", QStringLiteral("仅用WIFI观看或下载"));
    wifi.accessory = wifiSwitch_;
    auto preDownload = row("setting_wifi.png", QStringLiteral("自动预下载后续课程"));
    preDownload.accessory = preDownloadSwitch_;
    auto limit = row("cleanCache.png", QStringLiteral("离线空间上限"), [this] { chooseOfflineLimit(); });
    limit.detail = QString::fromStdString(ql::PreDownloads::limitText(ql::PreDownloads::limitMegabytes()));
    limit.detailColour = Style::grey();
    // With a user, the row shows the stored userid and a tap asks to log out; without one, a tap
    // presents the login screen.
    auto account = row("setting_logout.png",
                       user ? QStringLiteral("注销当前账号  (%1)").arg(QString::fromStdString(prefs.stringForKey("userid")))
                            : QStringLiteral("点此登录"),
                       [this] { logInOrOut(); });
    auto cache = row("cleanCache.png", cacheRowText(ql::ResponseCache::totalBytes()), [this] { clearCache(); });
    auto version = row("update.png", QStringLiteral("版本检测"), [this] { VersionCheckUI::checkManually(window()); });
    auto feedback = row("setting_about.png", QStringLiteral("意见反馈"), [this] {
        if (auto* stack = navigationStack()) stack->push(new FeedbackScreen(), true);
    });
    feedback.picture = QStringLiteral("outspread.png");
    auto about = row("setting_feedback.png", QStringLiteral("关于"), [this] {
        if (auto* stack = navigationStack()) stack->push(new AboutScreen(), true);
    });
    about.picture = QStringLiteral("outspread.png");
    auto microblog = row("sina.png", QStringLiteral("新浪微博"));
    microblog.accessory = microblogSwitch_;
    auto qq = row("qq.png", QStringLiteral("QQ"));
    qq.accessory = qqSwitch_;
    // The sections are positional: the first holds wifi, account, pre-download and limit; then the
    // cache alone; then version, feedback and about; then the two share switches.
    list_->setSections({{wifi, account, preDownload, limit}, {cache}, {version, feedback, about}, {microblog, qq}});
}

void SettingsScreen::preDownloadSwitched(bool on) { ql::PreDownloads::setEnabled(on); }

void SettingsScreen::chooseOfflineLimit() {
    const auto& choices = ql::PreDownloads::limitChoices();
    QStringList buttons;
    for (int megabytes : choices) buttons << QString::fromStdString(ql::PreDownloads::limitText(megabytes));
    // Cancel comes last, at index choices.size(); with three choices it is button 3.
    buttons << QStringLiteral("取消");
    QPointer<SettingsScreen> self(this);
    ActionSheet::show(window(), QStringLiteral("离线空间上限"), buttons, static_cast<int>(choices.size()), -1,
                      [self, choices](int index) {
                          // Rejects the cancel button and negative indices. With three choices,
                          // index 3 returns here and nothing is stored.
                          if (index < 0 || index >= static_cast<int>(choices.size())) return;
                          ql::PreDownloads::setLimitMegabytes(choices[static_cast<size_t>(index)]);
                          // The limit is stored even if the screen is gone; only the rebuild needs
                          // the screen.
                          if (self) self->reload();
                      });
}

void SettingsScreen::wifiSwitched(bool on) {
    auto& prefs = ql::Preferences::standard();
    if (on) {
        prefs.setObject("wifi", "ONLYWIFIISON");
        prefs.synchronize();
        return;
    }
    // Guarded, because a reload may replace the switch before the alert is answered.
    QPointer<ToggleSwitch> toggle(wifiSwitch_);
    Alert::show(window(), QString(), QStringLiteral("禁用3G观看视频 您确定使用3G观看视频课程吗？"),
                {QStringLiteral("取消"), QStringLiteral("确定")}, 0, 0, [toggle](int index) {
                    auto& prefs = ql::Preferences::standard();
                    const bool allow3g = index == 1;
                    prefs.setObject("wifi", allow3g ? "ONLYWIFIISOFF" : "ONLYWIFIISON");
                    prefs.synchronize();
                    if (!allow3g && toggle) {
                        const QSignalBlocker quiet(toggle);
                        toggle->setChecked(true);
                    }
                });
}

void SettingsScreen::logInOrOut() {
    if (!ql::LoginState::isLoggedIn()) {
        if (auto* stack = navigationStack()) stack->present(new LoginScreen(), true);
        return;
    }
    QPointer<SettingsScreen> self(this);
    Alert::show(window(), QString(), QStringLiteral("您确定要注销当前的账号吗?"), {QStringLiteral("取消"), QStringLiteral("确定")},
                0, 0, [self](int index) {
                    // Only "确定" at index 1 acts. The share services sign out first, then the
                    // account; reload then turns the row into the login row.
                    if (index != 1 || !self) return;
                    self->sharing_->signOut();
                    logout(self);
                    self->reload();
                });
}

void SettingsScreen::clearCache() {
    ql::ResponseCache::clear();
    // Runs before the size check, so the cache row shows the size left after clearing.
    reload();
    // A write that was going on keeps its file: then the cache is not empty, and not said to be.
    if (ql::ResponseCache::totalBytes() == 0)
        Alert::show(window(), QStringLiteral("成功"), QStringLiteral("缓存清除成功"), {QStringLiteral("好")}, 0, 0, {});
    else
        Alert::show(window(), QStringLiteral("失败"), QStringLiteral("缓存正在使用，请稍后再试"), {QStringLiteral("好")}, 0, 0, {});
}

void SettingsScreen::microblogSwitched(bool on) { sharing_->setMicroblogOn(on); }

void SettingsScreen::qqSwitched(bool on) { sharing_->setQqOn(on); }

// The list covers the whole screen after every resize.
void SettingsScreen::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

}  // namespace qlgui
