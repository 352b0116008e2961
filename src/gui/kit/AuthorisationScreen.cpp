#include "kit/AuthorisationScreen.h"

#include "kit/NavigationStack.h"
#include "kit/WebPageView.h"

namespace qlgui {

AuthorisationScreen::AuthorisationScreen(const QString& title, const QString& url,
                                         std::function<bool(const QString&)> isRedirect, Finished finished,
                                         QWidget* parent)
    : NavBarScreen(title, QString(), std::nullopt, parent), page_(new WebPageView(this)), finished_(std::move(finished)) {
    setObjectName("AuthorisationScreen");
    page_->setStopAddresses(std::move(isRedirect));
    connect(page_, &WebPageView::stoppedAt, this, [this](const QString& redirected) { finish(End::Redirected, redirected); });
    connect(page_, &WebPageView::loadFinished, this, [this](bool ok) {
        // Only the first page tells whether the service can be reached; a later failed load is
        // the page's own business (stopping at the redirect address ends a load too).
        if (ok) loadedOnce_ = true;
        else if (!loadedOnce_) finish(End::NotLoaded, {});
    });
    page_->load(url);
}

void AuthorisationScreen::backTapped() { finish(End::Cancelled, {}); }

void AuthorisationScreen::finish(End end, const QString& url) {
    if (!finished_) return;
    Finished finished = std::move(finished_);
    finished_ = nullptr;
    NavigationStack* stack = navigationStack();
    if (stack && stack->topScreen() == this) stack->pop(true);
    finished(end, url);
}

void AuthorisationScreen::resizeEvent(QResizeEvent*) { page_->setGeometry(rect()); }

}  // namespace qlgui
