#pragma once
// A web page shown over the app in a real browser view, with a done button that closes it: the
// WAP payment page, and the payment client's confirmation page. An address of the app's own
// scheme that the page opens closes the screen and goes to its owner's handler.

#include "kit/NavBarScreen.h"

#include <functional>

namespace qlgui {

class WebPageView;

class WebPageScreen : public NavBarScreen {
    Q_OBJECT
public:
    WebPageScreen(const QString& title, const QString& url, QWidget* parent = nullptr);

    WebPageView* page() const { return page_; }
    void close();
    // Takes the addresses of the app's scheme that the page opens (a payment result).
    void setAppUrlHandler(std::function<void(const QString&)> handler) { appUrlHandler_ = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    WebPageView* page_;
    std::function<void(const QString&)> appUrlHandler_;
};

}  // namespace qlgui
