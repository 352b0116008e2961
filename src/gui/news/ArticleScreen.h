#pragma once
// The article view: one news article shown as a web page, loaded cached first, with a share
// button once the article is there.
//
// The opener sets the four values and pushes the screen; loading starts the first time the
// screen appears.

#include <QString>

#include <functional>

#include "api/AnswerReceiver.h"
#include "kit/ArticleShare.h"
#include "kit/NavBarScreen.h"
#include "kit/ScreenRequest.h"

class QAbstractButton;
class QLabel;

namespace qlgui {

class PictureButton;
class ShareServices;
class WaitingView;
class WebView;

class ArticleScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    explicit ArticleScreen(QWidget* parent = nullptr);

    void setConsultid(const QString& value) { consultid_ = value; }
    void setConsulttypeid(const QString& value) { consulttypeid_ = value; }
    void setConsulttitle(const QString& value) { consulttitle_ = value; }
    void setConsulttime(const QString& value) { consulttime_ = value; }
    QString consultid() const { return consultid_; }
    QString consulttypeid() const { return consulttypeid_; }
    QString consulttitle() const { return consulttitle_; }
    QString consulttime() const { return consulttime_; }

    // Loads the article, cached first: a stored answer is shown without asking the network.
    void load();
    void viewWillAppear() override;

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

    // Opens the share sheet; a chosen service goes to shareHandler.
    void share();
    // The first article's share payload (empty before an article is shown).
    ArticleShare sharePayload() const;
    // Called with the chosen service and the article's payload; the screen's own sharing
    // services unless replaced.
    std::function<void(ShareTarget, const ArticleShare&)> shareHandler;
    ShareServices* shareServices() const { return shareServices_; }

    // What the screen shows now.
    const ql::RecordList& records() const { return records_; }
    WebView* webView() const { return webView_; }
    QString shownHtml() const;
    WaitingView* waitingView() const { return waiting_; }
    QLabel* failureLabel() const { return failureLabel_; }
    QAbstractButton* reloadButton() const { return reloadButton_; }
    PictureButton* shareButton() const { return shareButton_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showFailure(const QString& text, int height, bool retries);
    void removeFailure();
    void showArticle();

    QString consultid_, consulttypeid_, consulttitle_, consulttime_;
    ql::RecordList records_;
    ScreenRequest request_;
    bool started_ = false;

    WaitingView* waiting_;
    ShareServices* shareServices_;
    WebView* webView_ = nullptr;
    PictureButton* shareButton_ = nullptr;
    QLabel* failureLabel_ = nullptr;
    QAbstractButton* reloadButton_ = nullptr;
};

}  // namespace qlgui
