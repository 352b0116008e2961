#include "kit/WebPageView.h"

#include "kit/CentreLabel.h"
#include "kit/MediaModule.h"

#include <QLabel>
#include <QTimer>

namespace qlgui {

WebPageView::WebPageView(QWidget* parent) : QWidget(parent) {
    media::Engines* engines = MediaModule::engines();
    if (!engines) {
        // Said where the page would be, rather than a blank that looks like a page still loading.
        makeCentreLabel(this, QStringLiteral("无法打开网页"));
        return;
    }
    media::PageEvents events;
    events.loadStarted = [this] { loading_ = true; };
    events.loadFinished = [this](bool ok) {
        loading_ = false;
        emit loadFinished(ok);
    };
    events.appUrlOpened = [this](const QString& url) { emit appUrlOpened(url); };
    events.stopsAt = [this](const QString& url) {
        if (!stopsAt_ || !stopsAt_(url)) return false;
        // The owner may close the view in answer: not from inside the engine's call.
        QTimer::singleShot(0, this, [this, url] { emit stoppedAt(url); });
        return true;
    };
    page_ = engines->makePage(this, std::move(events));
}

WebPageView::~WebPageView() = default;

QWidget* WebPageView::engineView() const { return page_ ? page_->widget() : nullptr; }

void WebPageView::load(const QString& url) {
    if (!page_) {
        // Said like any page that could not be loaded, on a turn of the loop as a load ends.
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
        return;
    }
    loading_ = true;
    page_->load(QUrl(url));
}

QString WebPageView::url() const { return page_ ? page_->url().toString() : QString(); }

void WebPageView::setStopAddresses(std::function<bool(const QString& url)> stopsAt) { stopsAt_ = std::move(stopsAt); }

void WebPageView::runScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (page_) page_->runScript(script, std::move(done));
    else if (done) done(QVariant());
}

void WebPageView::resizeEvent(QResizeEvent*) {
    if (page_) page_->widget()->setGeometry(rect());
}

}  // namespace qlgui
