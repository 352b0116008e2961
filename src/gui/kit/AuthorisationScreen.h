#pragma once
// A sharing service's sign-in page in the app's browser view, pushed over the screen that asked
// for it. The page ends at the service's redirect address, which the view does not load: the
// screen closes and hands that address on. Going back, or a first page that cannot be loaded,
// closes it without one.

#include "kit/NavBarScreen.h"

#include <functional>

namespace qlgui {

class WebPageView;

class AuthorisationScreen : public NavBarScreen {
    Q_OBJECT
public:
    enum class End {
        Redirected,  // the page reached the redirect address (given)
        Cancelled,   // the user went back
        NotLoaded,   // the page could not be loaded
    };
    using Finished = std::function<void(End end, const QString& redirectedUrl)>;

    // Shows `url`; `isRedirect` tells the redirect address. `finished` runs once, after the
    // screen has left the stack.
    AuthorisationScreen(const QString& title, const QString& url, std::function<bool(const QString&)> isRedirect,
                        Finished finished, QWidget* parent = nullptr);

    WebPageView* page() const { return page_; }

protected:
    void backTapped() override;
    void resizeEvent(QResizeEvent*) override;

private:
    void finish(End end, const QString& url);

    WebPageView* page_;
    Finished finished_;
    bool loadedOnce_ = false;
};

}  // namespace qlgui
