/*
 * Loads one address in a page view that fills the screen, and hands app-scheme addresses to the
 * owner's handler after closing.
 */
#include "orders/WebPageScreen.h"

#include "kit/NavigationStack.h"
#include "kit/PictureButton.h"
#include "kit/WebPageView.h"

#include <QPointer>

namespace qlgui {

WebPageScreen::WebPageScreen(const QString& title, const QString& url, QWidget* parent)
    : NavBarScreen(title, std::nullopt, std::nullopt, parent), page_(new WebPageView(this)) {
    setObjectName("WebPageScreen");
    setDoneButton([this] { close(); });
    connect(page_, &WebPageView::appUrlOpened, this, [this](const QString& opened) {
        // The local copy stays callable even if dismissing deletes this screen.
        auto handler = appUrlHandler_;  // closing may take the screen away
        close();
        if (handler) handler(opened);
    });
    page_->load(url);
}

void WebPageScreen::close() {
    if (auto* stack = navigationStack()) stack->dismiss(true);
}

void WebPageScreen::resizeEvent(QResizeEvent*) { page_->setGeometry(rect()); }

}  // namespace qlgui
