#include "kit/WebView.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "kit/DragScrolling.h"
#include "kit/ImageLoader.h"
#include "kit/NavigationStack.h"
#include "kit/Pictures.h"
#include "kit/SidewaysBlocks.h"
#include "kit/Style.h"

namespace qlgui {

namespace {

bool isWebAddress(const QUrl& url) { return url.scheme() == u"http" || url.scheme() == u"https"; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return p == std::tolower(static_cast<unsigned char>(t));
           });
}

// Whether a body is an HTML document: after a byte-order mark, blanks and comments it opens with
// a doctype, an <html> tag or an XML declaration. Only such a body replaces the stored copy of a
// page: a PHP warning or a plain-text error served with a 200 is shown once, but must not stand
// in for the page when the host is out of reach.
bool isHtmlDocument(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    for (;;) {
        const size_t start = body.find_first_not_of(" \t\r\n\f");
        if (start == std::string_view::npos) return false;
        body.remove_prefix(start);
        if (!body.starts_with("<!--")) break;
        const size_t end = body.find("-->", 4);
        if (end == std::string_view::npos) return false;
        body.remove_prefix(end + 3);
    }
    return startsWithNoCase(body, "<!doctype html") || startsWithNoCase(body, "<html") || body.starts_with("<?xml");
}

// Stands in for a picture until it arrives. Without it the text layout would look for a local
// file of that name, which a served page must never reach.
QPixmap placeholder() {
    static const QPixmap empty = [] {
        QPixmap p(1, 1);
        p.fill(Qt::transparent);
        return p;
    }();
    return empty;
}

}  // namespace

WebView::WebView(QWidget* parent) : QTextBrowser(parent) {
    setAccessibleName(QStringLiteral("页面内容"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // Pages are set in the app's own fonts at the desktop's text size. The desktop's default family
    // would draw Chinese in whatever CJK face the system falls back to (Japanese glyph forms here)
    // and load faces no other screen uses the moment the first page is laid out.
    setFont(Style::font(QFontInfo(font()).pixelSize()));
    DragScrolling::enable(this);
    sideways_ = new SidewaysBlocks(this);
    connect(this, &QTextBrowser::anchorClicked, this, &WebView::follow);
}

WebView::~WebView() {
    if (pageCall_) pageCall_->cancel();
}

void WebView::loadHtml(const QString& html, const QUrl& base) {
    ++generation_;
    pending_.clear();
    html_ = html;
    base_ = base;
    document()->setBaseUrl(base);
    setHtml(sideways_->takeFrom(html, base));
    sideways_->place();
}

void WebView::loadUrl(const QUrl& url) {
    if (pageCall_) pageCall_->cancel();
    ql::HttpRequestOptions request;
    request.url = url.toString().toStdString();
    request.storeOnlyIf = isHtmlDocument;
    QPointer<WebView> self(this);
    pageCall_ = ql::httpLoad(std::move(request), [self, url](ql::HttpResult result) {
        if (!self) return;
        self->pageCall_.reset();
        const auto& r = result.response;
        if (result.error || r.status < 200 || r.status >= 300) {
            emit self->loadFailed(url);
            return;
        }
        const QUrl landed = r.url.empty() ? url : QUrl(QString::fromStdString(r.url));
        self->loadHtml(QString::fromUtf8(r.body.data(), static_cast<qsizetype>(r.body.size())), landed);
    });
}

void WebView::setBackgroundPattern(const QString& pictureName) {
    QPalette palette = viewport()->palette();
    palette.setBrush(QPalette::Base, QBrush(Pictures::pixmap(pictureName)));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

void WebView::follow(const QUrl& link) {
    const QUrl target = base_.resolved(link);
    if (hook_ && !hook_(target)) return;
    if (link.path().isEmpty() && link.hasFragment()) {
        scrollToAnchor(link.fragment());
    } else if (isWebAddress(target)) {
        loadUrl(target);
    }
}

QVariant WebView::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) return {};
    const QUrl url = base_.resolved(name);
    if (!isWebAddress(url)) return placeholder();
    const QString address = url.toString();
    if (const QPixmap held = ImageLoader::cached(address); !held.isNull()) return fitted(held);
    if (!pending_.contains(name) && !ImageLoader::hasFailed(address)) {
        pending_.insert(name);
        const int generation = generation_;
        ImageLoader::load(this, address, [this, name, generation](const QPixmap& pixmap) {
            if (generation == generation_) pictureLoaded(name, pixmap);
        });
    }
    return placeholder();
}

void WebView::pictureLoaded(const QUrl& name, const QPixmap& pixmap) {
    pending_.remove(name);
    if (pixmap.isNull()) return;
    // Keyed by the name the layout asked for, so that its next look finds the picture.
    const QPixmap picture = fitted(pixmap);
    document()->addResource(QTextDocument::ImageResource, name, picture);
    sideways_->addPicture(name, picture);
    document()->markContentsDirty(0, document()->characterCount());
    emit pictureArrived(base_.resolved(name));
}

// A picture wider than the page is shown at the page's width, as phone browsers do, instead of
// making the whole article scroll sideways.
QPixmap WebView::fitted(const QPixmap& pixmap) const {
    const qreal room = viewport()->width() - 2 * document()->documentMargin();
    const qreal ratio = devicePixelRatioF();
    QPixmap out = pixmap;
    if (room > 0 && pixmap.deviceIndependentSize().width() > room) {
        out = pixmap.scaledToWidth(qRound(room * ratio), Qt::SmoothTransformation);
        out.setDevicePixelRatio(ratio);
    }
    return out;
}

void WebView::keyPressEvent(QKeyEvent* event) {
    if (NavigationStack::isBackKey(event)) {
        event->ignore();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

}  // namespace qlgui
