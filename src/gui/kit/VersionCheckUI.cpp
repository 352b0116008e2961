/*
 * Turns a version-check alert into an app alert. When the chosen button is one that the check says
 * opens the download, and the alert has an address, that address is opened.
 */
#include "kit/VersionCheckUI.h"

#include "kit/Alert.h"
#include "kit/UrlOpener.h"

namespace qlgui::VersionCheckUI {

void show(QWidget* window, const ql::VersionAlert& alert) {
    QStringList buttons;
    for (const auto& b : alert.buttons) buttons << QString::fromStdString(b);
    // With two or more buttons the first one cancels; a lone button gets no cancel index (-1).
    const int cancel = alert.buttons.size() > 1 ? 0 : -1;
    Alert::show(window, QString::fromStdString(alert.title), QString::fromStdString(alert.message), buttons, cancel,
                alert.tag, [alert](int index) {
                    // A button that opens the download does nothing when the alert carries no
                    // address.
                    if (ql::VersionCheck::opensDownload(alert, index) && !alert.url.empty())
                        UrlOpener::open(QString::fromStdString(alert.url));
                });
}

void checkManually(QWidget* window) {
    if (auto alert = ql::VersionCheck::checkManually()) show(window, *alert);
}

}  // namespace qlgui::VersionCheckUI
