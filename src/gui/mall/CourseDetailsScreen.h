#pragma once
// One course of the mall: picture, title, number, lessons, prices, validity and its three HTML
// pages; from here the user keeps it as a favourite, puts it in the cart, buys it or calls the
// hotline.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/ReloadButton.h"
#include "kit/ScreenRequest.h"
#include "kit/WaitingView.h"

#include <QPointer>

#include <optional>

namespace qlgui {

class CourseDetailsHeader;
class PictureButton;
class SegmentedControl;
class WebView;

class CourseDetailsScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    explicit CourseDetailsScreen(const QString& netclassId, QWidget* parent = nullptr);

    QString netclassId() const { return netclassId_; }

    // The course shown, once its details have come.
    const std::optional<ql::CourseDetails>& course() const { return course_; }
    bool isLoading() const { return request_.isRunning(); }

    // The user's actions.
    void toggleFavourite();
    void addToCart();
    void buyNow();
    void callHotline();
    // Shows page 0 (features), 1 (teacher) or 2 (services).
    void showPage(int index);

    CourseDetailsHeader* header() const { return header_; }
    SegmentedControl* pageSwitch() const { return pages_; }
    WebView* webView() const { return web_; }
    PictureButton* favouriteButton() const { return favourite_; }
    ReloadButton* reloadButton() const { return reload_; }

    // The favourite button follows changes made elsewhere (the favourites list) meanwhile.
    void viewWillAppear() override;

    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

signals:
    // The course's first page has been laid out and drawn.
    void firstPageShown();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();
    void build(const ql::CourseDetails& course);
    void update(const ql::CourseDetails& course);
    void makeHeader();
    void showFailure();
    void updateFavouriteButton();
    // Nobody logged in: the login state is cleared and the login screen comes up; true then.
    bool requireLogin();

    QString netclassId_;
    ScreenRequest request_;
    std::optional<ql::CourseDetails> course_;
    QPointer<WaitingView> waiting_;
    QPointer<ReloadButton> reload_;
    CourseDetailsHeader* header_ = nullptr;
    QWidget* pagesArea_ = nullptr;
    SegmentedControl* pages_ = nullptr;
    WebView* web_ = nullptr;
    PictureButton* favourite_ = nullptr;
    bool firstPageDrawn_ = false;
};

}  // namespace qlgui
