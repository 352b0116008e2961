#include "kit/WebPageView.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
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
    view_->setPage(new QWebEnginePage(profile, view_));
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

void WebPageView::runScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (done) view_->page()->runJavaScript(script, [done](const QVariant& v) { done(v); });
    else view_->page()->runJavaScript(script);
}

void WebPageView::resizeEvent(QResizeEvent*) { view_->setGeometry(rect()); }

}  // namespace qlgui
