#pragma once
#include "kit/NavBarScreen.h"
namespace qlgui {
class DownloadManagerScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit DownloadManagerScreen(QWidget* parent = nullptr)
        : NavBarScreen(QStringLiteral("下载管理"), QString(), std::nullopt, parent) {}
};
}  // namespace qlgui
