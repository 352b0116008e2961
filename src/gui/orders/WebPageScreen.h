#pragma once
// A web page shown over the app in a real browser view, with a done button that closes it: the
// WAP payment page, and the payment client's confirmation page. An address of the app's own
// scheme that the page opens goes to the app's URL handling, and the screen closes.

#include "kit/NavBarScreen.h"

namespace qlgui {

class WebPageView;

class WebPageScreen : public NavBarScreen {
    Q_OBJECT
public:
    WebPageScreen(const QString& title, const QString& url, QWidget* parent = nullptr);

    WebPageView* page() const { return page_; }
    void close();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    WebPageView* page_;
};

}  // namespace qlgui
