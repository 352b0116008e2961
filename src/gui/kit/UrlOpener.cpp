/*
 * Routes each address to open through one replaceable handler; without a handler set, the system's
 * desktop services open it.
 */
#include "kit/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qlgui::UrlOpener {

namespace {
// A function-local static, shared by open and setHandler.
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

void open(const QString& url) {
    if (handler()) handler()(url);
    else QDesktopServices::openUrl(QUrl(url));
}

void setHandler(std::function<void(const QString&)> h) { handler() = std::move(h); }

}  // namespace qlgui::UrlOpener
