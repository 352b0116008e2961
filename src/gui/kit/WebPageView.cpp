#include "kit/WebPageView.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

namespace qlgui {

namespace {

// Takes the app's addresses out of the page's hands: the request fails in the page, and the
// address goes to the view's owner once control is back in the event loop.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    AppSchemeHandler(WebPageView* view) : QWebEngineUrlSchemeHandler(view), view_(view) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString url = job->requestUrl().toString(QUrl::FullyEncoded);
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        QTimer::singleShot(0, view_, [view = view_, url] { emit view->appUrlOpened(url); });
    }

private:
    WebPageView* view_;
};

// Asks the view, before each navigation of the top frame, whether the page stops there.
class StoppingPage : public QWebEnginePage {
public:
    StoppingPage(QWebEngineProfile* profile, QObject* parent, std::function<bool(const QUrl&)> stops)
        : QWebEnginePage(profile, parent), stops_(std::move(stops)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || !stops_(url);
    }

private:
    std::function<bool(const QUrl&)> stops_;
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

void WebPageView::prepareApplication() {
    QWebEngineUrlScheme scheme(kAppScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebPageView::WebPageView(QWidget* parent) : QWidget(parent), view_(new QWebEngineView(this)) {
    // A profile without a storage name keeps its cookies and cache in memory only.
    auto* profile = new QWebEngineProfile(this);
    profile->installUrlSchemeHandler(kAppScheme, new AppSchemeHandler(this));
    useThinScrollBars(profile);
    view_->setPage(new StoppingPage(profile, view_, [this](const QUrl& url) {
        const QString text = url.toString(QUrl::FullyEncoded);
        if (!stopsAt_ || !stopsAt_(text)) return false;
        // The owner may close the view in answer: not from inside the engine's call.
        QTimer::singleShot(0, this, [this, text] { emit stoppedAt(text); });
        return true;
    }));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view_, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        emit loadFinished(ok);
    });
}

WebPageView::~WebPageView() {
    // The page goes before its profile.
    delete view_;
}

void WebPageView::load(const QString& url) {
    loading_ = true;
    view_->load(QUrl(url));
}

QString WebPageView::url() const { return view_->url().toString(); }

void WebPageView::setStopAddresses(std::function<bool(const QString& url)> stopsAt) { stopsAt_ = std::move(stopsAt); }

void WebPageView::runScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (done) view_->page()->runJavaScript(script, [done](const QVariant& v) { done(v); });
    else view_->page()->runJavaScript(script);
}

void WebPageView::resizeEvent(QResizeEvent*) { view_->setGeometry(rect()); }

}  // namespace qlgui
