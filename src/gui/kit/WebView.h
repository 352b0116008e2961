#pragma once
// A small web view: HTML text laid out against a base address, its pictures fetched in the
// background through the app's HTTP stack (so the response cache stores them and serves them
// when the host cannot be reached) and laid in as they arrive. Links do not open by
// themselves: the navigation hook decides each one. The page scrolls by dragging, and a block
// styled to scroll sideways (a wide table's box) scrolls sideways on its own (SidewaysBlocks).

#include <QSet>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

#include "platform/HttpTransport.h"

namespace qlgui {

class SidewaysBlocks;

class WebView : public QTextBrowser {
    Q_OBJECT
public:
    // Asked for every link the user follows; false refuses it.
    using NavigationHook = std::function<bool(const QUrl& target)>;

    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // Shows `html`; relative links and pictures resolve against `base`. Pictures of an earlier
    // page that are still on their way are not laid into this one.
    void loadHtml(const QString& html, const QUrl& base);
    // Fetches the page at `url` and shows it; loadFailed() when it cannot be had. Only an answer
    // that is an HTML document is stored for reading the page without a network.
    void loadUrl(const QUrl& url);

    QString html() const { return html_; }
    QUrl baseUrl() const { return base_; }

    // Without a hook every link is followed: a link within the page scrolls to its anchor,
    // any other loads its page.
    void setNavigationHook(NavigationHook hook) { hook_ = std::move(hook); }

    // Tiles the app picture under the page instead of a plain background.
    void setBackgroundPattern(const QString& pictureName);

    // Pictures of the page still on their way.
    int pendingPictures() const { return pending_.size(); }

    // The page's blocks that scroll sideways.
    SidewaysBlocks* sidewaysBlocks() const { return sideways_; }

    // Pictures come from the network (never from local files); until one arrives it takes no room.
    QVariant loadResource(int type, const QUrl& name) override;
    // The page keeps no history: the back keys go on to the screen (the phone's back).
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void pictureArrived(const QUrl& url);
    void loadFailed(const QUrl& url);

private:
    void follow(const QUrl& link);
    void pictureLoaded(const QUrl& url, const QPixmap& pixmap);
    QPixmap fitted(const QPixmap& pixmap) const;

    SidewaysBlocks* sideways_;
    QString html_;
    QUrl base_;
    NavigationHook hook_;
    QSet<QUrl> pending_;
    int generation_ = 0;
    ql::HttpCallPtr pageCall_;
};

}  // namespace qlgui
