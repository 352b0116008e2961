#pragma once
// A page of the web in a real browser engine, for the pages the article view cannot show: pages
// with forms and scripts, such as payment pages. The engine starts only when the first such view
// is made (from a module of its own, see MediaModule), so that start-up and memory do not pay for
// it. Each view browses in a private profile that keeps nothing on disk.
//
// Addresses of the app's own scheme ("QLWXSchemes://…", any case) are never loaded: the page
// hands them to the app, as the system hands such addresses to the app that owns the scheme.
// Likewise an owner may name addresses where the page stops (a sign-in page's redirect address,
// which carries the outcome): the page goes there no further and hands the address over.

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace qlgui::media {
class Page;
}

namespace qlgui {

class WebPageView : public QWidget {
    Q_OBJECT
public:
    // The app's URL scheme.
    static constexpr const char* kAppScheme = "qlwxschemes";

    explicit WebPageView(QWidget* parent = nullptr);
    ~WebPageView() override;

    void load(const QString& url);
    QString url() const;
    bool isLoading() const { return loading_; }
    // The page stops at every address for which `stopsAt` holds (the whole address, query and
    // fragment included, is given) and emits stoppedAt instead of loading it.
    void setStopAddresses(std::function<bool(const QString& url)> stopsAt);
    // Runs `script` in the page; `done` gets its value.
    void runScript(const QString& script, std::function<void(const QVariant&)> done = {});
    // The engine's widget; null when the engine could not be loaded (the view then says so).
    QWidget* engineView() const;

signals:
    void loadFinished(bool ok);
    // The page sent the browser to an address of the app's scheme.
    void appUrlOpened(const QString& url);
    // The page was sent to an address where it stops (see setStopAddresses).
    void stoppedAt(const QString& url);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    std::unique_ptr<media::Page> page_;
    std::function<bool(const QString&)> stopsAt_;
    bool loading_ = false;
};

}  // namespace qlgui
