#pragma once
// A page in the browser engine: a view in a private profile that keeps nothing on disk, with the
// app's scheme taken out of the page's hands and the owner's stop addresses honoured.

#include "kit/MediaEngines.h"

class QWebEngineProfile;
class QWebEngineView;

namespace qlgui::media {

class BrowserPage : public Page {
public:
    BrowserPage(QWidget* parent, const QString& appScheme, PageEvents events);
    // Made and deleted by its owner, before the parent goes.
    ~BrowserPage() override;

    QWidget* widget() override;
    void load(const QUrl& url) override;
    QUrl url() const override;
    void runScript(const QString& script, std::function<void(const QVariant&)> done) override;

private:
    PageEvents events_;
    QWebEngineProfile* profile_;
    QWebEngineView* view_;
};

}  // namespace qlgui::media
