#include "media/BrowserPage.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace qlgui::media {

namespace {

// Takes the app's addresses out of the page's hands: the request fails in the page, and the
// address goes to the owner once control is back in the event loop.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    AppSchemeHandler(QObject* parent, std::function<void(const QString&)> opened)
        : QWebEngineUrlSchemeHandler(parent), opened_(std::move(opened)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString url = job->requestUrl().toString(QUrl::FullyEncoded);
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        QTimer::singleShot(0, this, [this, url] {
            if (opened_) opened_(url);
        });
    }

private:
    std::function<void(const QString&)> opened_;
};

// Asks the owner, before each navigation of the top frame, whether the page stops there.
class StoppingPage : public QWebEnginePage {
public:
    StoppingPage(QWebEngineProfile* profile, QObject* parent, std::function<bool(const QString&)> stops)
        : QWebEnginePage(profile, parent), stops_(std::move(stops)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || !stops_ || !stops_(url.toString(QUrl::FullyEncoded));
    }

private:
    std::function<bool(const QString&)> stops_;
};

// Pages scroll as on a phone: a thin bar over the content instead of the desktop's wide gutter.
// The style goes into every page and frame the profile loads, as soon as its document is there.
void useThinScrollBars(QWebEngineProfile* profile) {
    static const char* const kStyle =
        "html{overflow:overlay}"
        "::-webkit-scrollbar{width:3px;height:3px;background:transparent}"
        "::-webkit-scrollbar-track{background:transparent}"
        "::-webkit-scrollbar-thumb{background:rgba(0,0,0,0.35);border-radius:1.5px}"
        "::-webkit-scrollbar-corner,::-webkit-scrollbar-button{display:none}";
    QWebEngineScript script;
    script.setName(QStringLiteral("thinScrollBars"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral("(function(){var s=document.createElement('style');s.textContent='%1';"
                                        "(document.head||document.documentElement).appendChild(s);})();")
                             .arg(QLatin1String(kStyle)));
    profile->scripts()->insert(script);
}

}  // namespace

BrowserPage::BrowserPage(QWidget* parent, const QString& appScheme, PageEvents events)
    : events_(std::move(events)), profile_(new QWebEngineProfile), view_(new QWebEngineView(parent)) {
    // A profile without a storage name keeps its cookies and cache in memory only.
    profile_->installUrlSchemeHandler(appScheme.toUtf8(), new AppSchemeHandler(profile_, events_.appUrlOpened));
    useThinScrollBars(profile_);
    view_->setPage(new StoppingPage(profile_, view_, events_.stopsAt));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] {
        if (events_.loadStarted) events_.loadStarted();
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
        if (events_.loadFinished) events_.loadFinished(ok);
    });
}

BrowserPage::~BrowserPage() {
    // The page (the view's child) goes before its profile.
    delete view_;
    delete profile_;
}

QWidget* BrowserPage::widget() { return view_; }

void BrowserPage::load(const QUrl& url) { view_->load(url); }

QUrl BrowserPage::url() const { return view_->url(); }

void BrowserPage::runScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (done) view_->page()->runJavaScript(script, [done](const QVariant& v) { done(v); });
    else view_->page()->runJavaScript(script);
}

}  // namespace qlgui::media
