/*
 * Determines the network type. It checks the configured override first, then whether the main host
 * is reachable, then the up interfaces under /sys/class/net. Each reading passes through
 * noteReading, which keeps the last type under a mutex. A change notification is posted to the
 * main queue only when a reading differs from an earlier one.
 */
#include "protocol/NetworkType.h"

#include "platform/AppConfig.h"
#include "platform/FileUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"

#include <array>
#include <mutex>
#include <string_view>

namespace ql {

namespace {

std::string firstLine(const std::filesystem::path& file) {
    // An unreadable file reads as "", which matches neither "up" nor "unknown", so the interface
    // counts as down.
    auto text = readWholeFile(file).value_or("");
    return text.substr(0, text.find('\n'));
}

bool isUp(const std::filesystem::path& dir) {
    const std::string state = firstLine(dir / "operstate");
    if (state == "up") return true;
    // Point-to-point links (ppp, many modems) report "unknown" while they work: trust IFF_UP then.
    if (state != "unknown") return false;
    try {
        // flags holds text such as "0x1003". Base 16 accepts the 0x prefix, and bit 0x1 is IFF_UP.
        // Text that is not a number throws and counts as down.
        return (std::stoul(firstLine(dir / "flags"), nullptr, 16) & 0x1) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool isMobile(std::string_view name) {
    constexpr std::array<std::string_view, 3> prefixes{"wwan", "ppp", "rmnet"};
    for (auto p : prefixes)
        if (name.starts_with(p)) return true;
    return false;
}

}  // namespace

std::string NetworkType::linkTypeFromInterfaces(const std::filesystem::path& sysClassNet) {
    bool local = false, mobile = false;
    std::error_code ec;
    // With the error_code overload, a folder that cannot be opened gives an empty loop, and so the
    // result is "wifi".
    for (const auto& entry : std::filesystem::directory_iterator(sysClassNet, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "lo" || !isUp(entry.path())) continue;
        // For example, "wwan0" or "ppp0" counts as mobile, while "eth0" or "wlan0" counts as
        // local.
        if (isMobile(name)) mobile = true;
        else local = true;  // wireless (has "wireless/") or an ordinary wired link
    }
    // When mobile and local interfaces are both up, the answer is "wifi".
    return mobile && !local ? "3g" : "wifi";
}

namespace {

std::string readType() {
    const AppConfig& config = AppConfig::current();
    const std::string forced = config.network;
    if (forced == "wifi" || forced == "3g") return forced;
    if (forced == "none") return "NONET";
    const std::string host = config.hosts.main;
    // An unreachable host gives "NONET" without any interface being read.
    if (!Reachability::isReachable(host)) return "NONET";
    return NetworkType::linkTypeFromInterfaces("/sys/class/net");
}

// Tells of a reading that differs from the last one (the first reading of a process is no change).
void noteReading(const std::string& type) {
    static std::mutex mutex;
    static std::string last;
    {
        std::lock_guard lock(mutex);
        if (type == last) return;
        // readType never returns "", so an empty last means no reading has been taken yet.
        const bool first = last.empty();
        last = type;
        if (first) return;
    }
    // The type is posted after the lock is released and is captured by value.
    MainQueue::main().post([type] {
        NotificationCenter::defaultCenter().post(Notification{NetworkType::kChangedNotification, nullptr, type, {}});
    });
}

}  // namespace

std::string NetworkType::current() {
    std::string type = readType();
    noteReading(type);
    return type;
}

}  // namespace ql
