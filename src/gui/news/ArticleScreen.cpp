/*
 * Shows one news article. On its first appearance the screen asks for the stored copy of the
 * article and then the network copy. Answers come back through getArray and failures through
 * getDidFailWithError. Each answer that holds records replaces the records, and showArticle builds
 * the headline and the prepared body into a web view. The web view and the share button are made
 * only once. A failure shows a centred label, and also a reload button over the whole screen when
 * no article is shown. Sharing goes through an action sheet to shareHandler.
 */
#include "news/ArticleScreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "api/Endpoints.h"
#include "kit/Alert.h"
#include "kit/CentreLabel.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "kit/Pictures.h"
#include "kit/ShareServices.h"
#include "kit/Style.h"
#include "kit/WaitingView.h"
#include "kit/WebView.h"
#include "news/ArticleHtml.h"
#include "news/ArticleSource.h"
#include "platform/Preferences.h"

namespace qlgui {

namespace {


// Returns null when the list is empty and also when its first record holds some type other than
// NewsItem.
const ql::NewsItem* firstArticle(const ql::RecordList& records) {
    return records.empty() ? nullptr : std::get_if<ql::NewsItem>(&records.front());
}

QString text(const ql::Text& field) { return QString::fromStdString(ql::textOf(field)); }

// The headline and date over the body, as the reader saw them in the list they tapped.
QString headlineHtml(const QString& title, const QString& time) {
    // With a blank title no headline is made, and the time is dropped as well: only the body is
    // shown.
    if (title.trimmed().isEmpty()) return {};
    // The title is escaped, so any markup in it shows as text.
    QString html = QStringLiteral("<h2 style=\"font-size:19px; margin:12px 0 4px 0;\">%1</h2>").arg(title.toHtmlEscaped());
    if (!time.trimmed().isEmpty())
        html += QStringLiteral("<p style=\"color:%1; font-size:12px; margin:0 0 10px 0;\">%2</p>")
                    .arg(Style::grey().name(), time.toHtmlEscaped());
    return html;
}

}  // namespace

ArticleScreen::ArticleScreen(QWidget* parent)
        : NavBarScreen(QStringLiteral(" "), QString(""), std::nullopt, parent),
          waiting_(new WaitingView(this)),
          shareServices_(new ShareServices(this)) {
    setPageName(QStringLiteral("资讯详情"));
    // The default handler captures the services object, which is a child of this screen, rather
    // than the screen itself.
    shareHandler = [sharing = shareServices_](ShareTarget target, const ArticleShare& article) { sharing->share(target, article); };
    resize(Style::kScreenWidth, Style::kScreenHeight - Style::kStatusBarHeight);
}

QString ArticleScreen::shownHtml() const { return webView_ ? webView_->html() : QString(); }

void ArticleScreen::viewWillAppear() {
    NavBarScreen::viewWillAppear();
    // The article loads only once, so coming back from a screen pushed over this one does not
    // fetch it again.
    if (started_) return;
    started_ = true;
    load();
}

// The article shows from storage at once when it was read before or fetched ahead by the offline
// download, the newer of the two, and then fresh from the network.
void ArticleScreen::load() {
    const std::string id = consultid_.toStdString(), typeId = consulttypeid_.toStdString();
    request_.sendStoredFirst(this, ql::ArticleSource::url(id, typeId), this, 0, ql::ArticleSource::storedAs(id, typeId));
}

// A JSON answer only takes away a failure label; the article itself arrives through getArray.
void ArticleScreen::getJson(const std::optional<nlohmann::json>&) {
    if (failureLabel_) {
        failureLabel_->hide();
        failureLabel_->deleteLater();
        failureLabel_ = nullptr;
    }
}

void ArticleScreen::getArray(const std::optional<ql::RecordList>& items) {
    waiting_->hide();
    // The failure text here is 30 high and has no reload button, and it appears only while nothing
    // is shown and no label is up yet.
    if (!items || items->empty()) {
        // An empty answer leaves a shown article as it is.
        if (!failureLabel_ && records_.empty())
            showFailure(QStringLiteral("数据请求失败，请稍后重试"), 30, false);
        return;
    }
    // Whatever an earlier failure left on screen goes before the article is shown.
    removeFailure();
    // An answer holds the whole article: a fresh one takes the place of the stored one.
    records_ = *items;
    showArticle();
}

void ArticleScreen::getDidFailWithError(const std::optional<ql::HttpError>&) {
    waiting_->hide();
    // While an article is on screen, a failure shows only a passing notice and the article stays.
    if (!records_.empty()) {
        OverlayNotice::show(this, QStringLiteral("数据请求失败,请稍后重试"), 1, true);
        return;
    }
    // The old label and button go first, so repeated failures do not stack up.
    removeFailure();
    showFailure(QStringLiteral("数据请求失败，点击重新加载"), 20, true);
}

void ArticleScreen::showFailure(const QString& message, int height, bool retries) {
    if (retries) {
        auto* button = new QPushButton(this);
        button->setAccessibleName(QStringLiteral("重新加载"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
        // The button lies transparent over the whole screen under the navigation bar, so a tap
        // anywhere reloads.
        button->setGeometry(0, -10, Style::kScreenWidth, Style::kScreenHeight - Style::kNavBarHeight);
        // The click takes away the label and this same button (both deleted later), then asks for
        // the article again.
        connect(button, &QAbstractButton::clicked, this, [this] {
            removeFailure();
            load();
        });
        button->show();
        reloadButton_ = button;
    }
    failureLabel_ = makeCentreLabel(this, message, height);
}

void ArticleScreen::removeFailure() {
    // Later, not now: the reload button removes itself from its own click.
    for (QWidget* w : {static_cast<QWidget*>(failureLabel_), static_cast<QWidget*>(reloadButton_)}) {
        if (!w) continue;
        w->hide();
        w->deleteLater();
    }
    // The members are set to null now, so later checks see no failure shown even before the
    // deferred deletion happens.
    failureLabel_ = nullptr;
    reloadButton_ = nullptr;
}

void ArticleScreen::showArticle() {
    // The share button and the web view are made for the first article; later answers reuse them.
    if (!shareButton_) {
        shareButton_ = new PictureButton(QStringLiteral("share.png"));
        shareButton_->setFixedSize(32, 31);
        connect(shareButton_, &QAbstractButton::clicked, this, &ArticleScreen::share);
        setRightItem(shareButton_);
    }
    if (!webView_) {
        webView_ = new WebView(this);
        webView_->setGeometry(0, 0, Style::kScreenWidth, Style::kScreenHeight - 60);
        webView_->setBackgroundPattern(QStringLiteral("bg_new.png"));
        // The article is read in place: its links lead nowhere.
        webView_->setNavigationHook([](const QUrl&) { return false; });
        webView_->show();
    }
    const ql::NewsItem* article = firstArticle(records_);
    const std::string body = article ? ql::textOf(article->classUrl) : std::string();
    // Relative addresses in the body resolve against the main host.
    const QString base = QStringLiteral("http://%1/").arg(QString::fromStdString(ql::Endpoints::hostName(ql::Host::Main)));
    QString title = consulttitle_, time = consulttime_;
    // The title and time given by the opener come first. The article's own values fill in only
    // when the opener gave none, and the article's time only when its classTimeLength field is not
    // empty.
    if (article && title.isEmpty()) title = text(article->classTitle);
    if (article && time.isEmpty() && !ql::textOf(article->classTimeLength).empty())
        time = QString::fromStdString(article->absoluteTime());
    // For example, with title "A" and an empty time, the page is the h2 for "A" followed by the
    // prepared body, with no date line.
    const QString html = headlineHtml(title, time) + QString::fromStdString(ql::ArticleHtml::prepare(body));
    // The fresh copy of the stored article is mostly the same: the page stays where the reader is.
    if (html != webView_->html()) webView_->loadHtml(html, QUrl(base));
}

ArticleShare ArticleScreen::sharePayload() const {
    const ql::NewsItem* article = firstArticle(records_);
    // With no article yet, a default payload is returned and nothing is filled in.
    if (!article) return {};
    ArticleShare payload;
    payload.title = text(article->classTitle);
    payload.link = QString::fromStdString(ql::Endpoints::articlePageUrl(consultid_.toStdString()));
    payload.summary = text(article->classImg);
    // The microblog text is the fixed lead-in followed directly by the title and then the link.
    payload.microblogText = QStringLiteral("分享青岚网校公考资讯：%1%2").arg(payload.title, payload.link);
    return payload;
}

void ArticleScreen::share() {
    QPointer<ArticleScreen> self(this);
    ActionSheet::show(window(), QString(), {QStringLiteral("QQ分享给好友"), QStringLiteral("新浪微博分享给好友"), QStringLiteral("取消")},
                      2, -1, [self](int index) {
                          // The preferences are synchronised on every choice, including cancel and
                          // a screen already gone.
                          ql::Preferences::standard().synchronize();
                          // If the screen has closed, nothing is shared. Any index above 1 (the
                          // third entry is cancel) shares nothing either.
                          if (!self || index > 1 || !self->shareHandler) return;
                          self->shareHandler(index == 0 ? ShareTarget::QQ : ShareTarget::Microblog, self->sharePayload());
                      });
}

void ArticleScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The same tiled picture as the web view's background fills the screen behind the failure
    // label and around the page.
    p.drawTiledPixmap(rect(), Pictures::pixmap(QStringLiteral("bg_new.png")));
}

}  // namespace qlgui
