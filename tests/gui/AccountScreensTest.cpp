// The personal centre, the settings and the about screen as the user meets them, offscreen against
// qinglan-service: login gates, the cover picture, the cache, the WiFi switch and logging out.

#include "AppTest.h"
#include "GuiWait.h"
#include "ServiceControl.h"
#include "account/AboutScreen.h"
#include "account/Account.h"
#include "account/CoverPicture.h"
#include "account/FeedbackScreen.h"
#include "account/LoginScreen.h"
#include "account/ProfileHeader.h"
#include "account/ProfileScreen.h"
#include "account/SettingsScreen.h"
#include "api/ResponseCache.h"
#include "app/MainFrame.h"
#include "database/LessonPlayRecords.h"
#include "database/LessonStore.h"
#include "download/DownloadManagerScreen.h"
#include "download/LessonDownloads.h"
#include "kit/Alert.h"
#include "kit/GroupedList.h"
#include "kit/ImageLoader.h"
#include "kit/NavigationStack.h"
#include "kit/PicturePicker.h"
#include "kit/Pictures.h"
#include "kit/TextArea.h"
#include "kit/ToggleSwitch.h"
#include "kit/UrlOpener.h"
#include "mall/CartScreen.h"
#include "mall/FavouritesScreen.h"
#include "mail/FeedbackMail.h"
#include "mail/MailDelivery.h"
#include "news/NewsHomeScreen.h"
#include "orders/OrderListScreen.h"
#include "platform/NetworkActivity.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"
#include "protocol/LoginState.h"

#include <QPushButton>
#include <QScrollEvent>

#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <sys/resource.h>

using namespace qlgui;
using qltest::runUntil;
namespace fs = std::filesystem;

namespace {

class AccountScreensTest : public qltest::AppTest {
protected:
    void TearDown() override {
        PicturePicker::setPicker({});
        UrlOpener::setHandler({});
        ql::LessonDownloads::shared().dropAll();
        AppTest::TearDown();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    Screen* front() { return stack()->frontScreen(); }
    ProfileScreen* profile() {
        app->mainFrame()->showPersonalCentre();
        return app->mainFrame()->profile();
    }
    template <typename T>
    bool inFront() {
        return runUntil([&] { return dynamic_cast<T*>(front()) != nullptr; });
    }
    // Taps a row and says whether a screen of type T came to the front; the screen goes again.
    template <typename T>
    bool opens(GroupedList* list, int section, int row) {
        list->tapRow(section, row);
        const bool ok = inFront<T>();
        Screen* shown = front();
        if (stack()->presented()) stack()->dismiss(false);
        else if (shown != app->mainFrame() && !dynamic_cast<SettingsScreen*>(shown)) stack()->pop(false);
        qltest::flushDeletes();
        return ok;
    }
    QString rowTitle(GroupedList* list, int section, int row) {
        return list->sections().at(static_cast<size_t>(section)).at(static_cast<size_t>(row)).title;
    }
    SettingsScreen* openSettings() {
        app->mainFrame()->openSettings();
        inFront<SettingsScreen>();
        return dynamic_cast<SettingsScreen*>(front());
    }
    // Waits until what the start asked for is in: the news home's lists, their pictures, the
    // account and the version file. Nothing of the start is stored in the cache after that.
    bool startIsIn() {
        NewsHomeScreen* home = app->mainFrame()->newsHome();
        auto idle = [&] {
            return !home->recommendedNews().empty() && !home->headlineNews().empty() && !home->teaserLessons().empty() &&
                   ql::NetworkActivity::count() == 0 && ImageLoader::pendingCount() == 0 &&
                   !app->mainFrame()->versionChecking();
        };
        // Rows drawn once their lists are in ask for their pictures: idle again after that.
        return runUntil(idle, 10000) && qltest::runPending() && runUntil(idle, 10000);
    }
    // Answers the alert on top with its button `index`; returns its message.
    QString answerAlert(int index) {
        runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 2000);
        auto* alert = Alert::visible(window.get());
        if (!alert) return {};
        const QString message = alert->title() + "|" + alert->message();
        alert->button(index)->click();  // answered at once
        qltest::flushDeletes();
        return message;
    }
};

}  // namespace

TEST_F(AccountScreensTest, PersonalCentreFollowsLoginAndGatesItsEntries) {
    ProfileScreen* screen = profile();
    ProfileHeader* header = screen->header();
    EXPECT_EQ(header->firstLine(), "您尚未登录");
    EXPECT_EQ(header->secondLine(), "点此登录");
    EXPECT_FALSE(header->showsAvatar());
    EXPECT_EQ(header->cover().toImage(), Pictures::pixmap("cover.png").toImage());
    GroupedList* list = screen->list();
    EXPECT_EQ(rowTitle(list, 0, 0), "购物车");
    EXPECT_EQ(rowTitle(list, 0, 3), "下载管理");
    EXPECT_TRUE(opens<LoginScreen>(list, 0, 0));
    EXPECT_TRUE(opens<LoginScreen>(list, 0, 1));
    EXPECT_TRUE(opens<FavouritesScreen>(list, 0, 2)) << "the favourites need no login";
    EXPECT_TRUE(opens<LoginScreen>(list, 0, 3));
    header->tapped();
    EXPECT_TRUE(inFront<LoginScreen>()) << "a guest's tap on the header asks for a login";

    // Logged in on that screen: the personal centre under it is built anew as it shows again.
    logInDemoAccount();
    auto& prefs = ql::Preferences::standard();
    prefs.setObject("Userpoint", "860");
    prefs.setObject("UserFace", "http://" + service.config().hosts.site + "/pic/avatar-missing.png");
    stack()->dismiss(false);
    EXPECT_TRUE(runUntil([&] { return screen->header()->firstLine() == "kaoshi2026"; })) << screen->header()->firstLine().toStdString();
    app->mainFrame()->showNews();
    screen = profile();
    EXPECT_EQ(screen->header()->firstLine(), "kaoshi2026");
    EXPECT_EQ(screen->header()->secondLine(), "积分：860");
    EXPECT_TRUE(screen->header()->showsAvatar());
    list = screen->list();
    EXPECT_TRUE(opens<CartScreen>(list, 0, 0));
    EXPECT_TRUE(opens<OrderListScreen>(list, 0, 1));
    EXPECT_TRUE(opens<FavouritesScreen>(list, 0, 2));
    EXPECT_TRUE(opens<DownloadManagerScreen>(list, 0, 3));
}

TEST_F(AccountScreensTest, PullingTheListDownMovesTheCoverAtHalfTheDistance) {
    ProfileScreen* screen = profile();
    ASSERT_TRUE(qltest::runPending());  // laid out
    ProfileHeader* header = screen->header();
    auto coverOnScreen = [&] { return header->mapTo(screen, QPoint(0, 0)).y() + header->coverTop(); };
    const qreal atRest = coverOnScreen();
    EXPECT_EQ(atRest, -(240 - 160) / 2);  // cover.png is 240 points high, centred on the 160 of the header
    // A drag past the top as the scroller reports it: the viewport moves down by the pull.
    QScrollEvent pull(QPointF(0, 0), QPointF(0, -40), QScrollEvent::ScrollUpdated);
    QCoreApplication::sendEvent(screen->list(), &pull);
    EXPECT_TRUE(runUntil([&] { return screen->list()->viewport()->y() == 40; })) << screen->list()->viewport()->y();
    EXPECT_EQ(coverOnScreen(), atRest + 20);
}

TEST_F(AccountScreensTest, ChosenCoverIsStoredWholeAndAFailedWriteKeepsTheOldOne) {
    logInDemoAccount();
    ProfileScreen* screen = profile();
    QImage chosen(200, 100, QImage::Format_RGB32);
    PicturePicker::setPicker([&](QWidget*, PicturePicker::Source source, PicturePicker::Chosen done) {
        EXPECT_EQ(source, PicturePicker::Source::Album);
        done(chosen);
    });
    auto chooseFromAlbum = [&] {
        screen->header()->tapped();
        ASSERT_TRUE(runUntil([&] { return ActionSheet::visible(window.get()) != nullptr; }));
        auto* sheet = ActionSheet::visible(window.get());
        EXPECT_EQ(sheet->title(), "设置封面");
        EXPECT_EQ(sheet->button(0)->text(), "从相册选择");
        sheet->button(0)->click();  // the picker answers at once, and the picture is written then
        qltest::flushDeletes();
    };
    chosen.fill(Qt::red);
    chooseFromAlbum();
    QImage stored(CoverPicture::path());
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(640, 640)) << "an album picture is drawn into 320 × 320 points";
    EXPECT_EQ(stored.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(screen->header()->cover().toImage().pixelColor(10, 10), QColor(Qt::red));

    // Noise does not compress: the PNG is far larger than the file size limit set now, so writing
    // it fails part way, as on a full disk.
    for (int y = 0; y < chosen.height(); ++y)
        for (int x = 0; x < chosen.width(); ++x) chosen.setPixel(x, y, static_cast<QRgb>(qHash(x * 7919 + y)));
    const auto before = fs::file_size(CoverPicture::path().toStdString());
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = before + 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    chooseFromAlbum();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(fs::file_size(CoverPicture::path().toStdString()), before);
    EXPECT_EQ(QImage(CoverPicture::path()).pixelColor(10, 10), QColor(Qt::red)) << "the old picture stays";
    for (const auto& entry : fs::directory_iterator(ql::paths::documents()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "no torn file is left";

    ql::LoginState::reset();
    app->mainFrame()->showNews();
    EXPECT_EQ(profile()->header()->cover().toImage(), Pictures::pixmap("cover.png").toImage());
}

TEST_F(AccountScreensTest, SettingsRowsCacheClearingAndTheWifiSwitch) {
    logInDemoAccount();
    EXPECT_EQ(SettingsScreen::cacheRowText(0), "清理资讯缓存 (0Mb)");
    EXPECT_EQ(SettingsScreen::cacheRowText(3'145'727), "清理资讯缓存 (2Mb)");
    EXPECT_EQ(SettingsScreen::cacheRowText(3'145'728), "清理资讯缓存 (3Mb)");
    // The cache holds the start's answers; it is emptied and given one file of 3 145 727 bytes.
    ASSERT_TRUE(startIsIn());
    ql::ResponseCache::clear();
    const fs::path cache = ql::ResponseCache::cachePathForKey("big").parent_path();
    std::ofstream(cache / "big", std::ios::binary) << std::string(3'145'727, 'x');
    SettingsScreen* settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), "设置");
    GroupedList* list = settings->list();
    EXPECT_EQ(rowTitle(list, 0, 0), "仅用WIFI观看或下载");
    EXPECT_EQ(rowTitle(list, 0, 1), "注销当前账号  (kaoshi2026)");
    EXPECT_EQ(rowTitle(list, 1, 0), "清理资讯缓存 (2Mb)");
    EXPECT_EQ(rowTitle(list, 2, 0), "版本检测");
    EXPECT_EQ(rowTitle(list, 3, 0), "新浪微博");
    EXPECT_EQ(rowTitle(list, 3, 1), "QQ");

    list->tapRow(1, 0);
    EXPECT_EQ(answerAlert(0), "成功|缓存清除成功");
    EXPECT_EQ(rowTitle(settings->list(), 1, 0), "清理资讯缓存 (0Mb)");
    EXPECT_EQ(ql::ResponseCache::totalBytes(), 0u);

    auto& prefs = ql::Preferences::standard();
    ASSERT_TRUE(settings->wifiSwitch()->isChecked());
    settings->wifiSwitch()->click();  // off: asks first
    EXPECT_EQ(answerAlert(0), "|禁用3G观看视频 您确定使用3G观看视频课程吗？");
    EXPECT_TRUE(settings->wifiSwitch()->isChecked()) << "取消 turns the switch back on";
    EXPECT_EQ(prefs.stringForKey("wifi"), "ONLYWIFIISON");
    settings->wifiSwitch()->click();
    answerAlert(1);
    EXPECT_FALSE(settings->wifiSwitch()->isChecked());
    EXPECT_EQ(prefs.stringForKey("wifi"), "ONLYWIFIISOFF");
    settings->wifiSwitch()->click();  // on: at once
    EXPECT_FALSE(Alert::visible(window.get()));
    EXPECT_EQ(prefs.stringForKey("wifi"), "ONLYWIFIISON");

    EXPECT_TRUE(opens<AboutScreen>(settings->list(), 2, 2));
}

TEST_F(AccountScreensTest, LoggingOutPausesDownloadsKeepsTheirFilesAndForgetsThePlays) {
    logInDemoAccount();
    qltest::controlPost(service.config().hosts.main, "/control/faults", {{"host", "video"}, {"slowBytesPerSec", 256 * 1024}});
    ql::LessonStore().addDownload("DLTESTUSER000001", "DLTESTVIDEO00001", "20261", ql::DownloadStatus::Downloading, "开班导学", "10001");
    ql::Account::restoreDownloads();
    ASSERT_EQ(ql::LessonDownloads::shared().rows().size(), 1u);
    auto row = ql::LessonDownloads::shared().rows().front();
    row->start();
    const fs::path partial = ql::paths::caches() / "20261" / "temp" / "DLTESTVIDEO00001.mp4";
    ASSERT_TRUE(runUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 0; }, 10000));
    ql::PlayRecord played;
    played.currentPlayID = 7;
    ASSERT_TRUE(ql::LessonPlayRecords::shared().addPlayRecord(played));

    SettingsScreen* settings = openSettings();
    settings->list()->tapRow(0, 1);
    EXPECT_EQ(answerAlert(1), "|您确定要注销当前的账号吗?");
    EXPECT_TRUE(dynamic_cast<LoginScreen*>(front()));
    EXPECT_FALSE(row->download().isRunning());
    EXPECT_TRUE(ql::LessonDownloads::shared().rows().empty());
    ASSERT_TRUE(fs::exists(partial)) << "the file stays";
    const auto size = fs::file_size(partial);
    // While the slowed video host sends another answer of 128 KB, the paused one gets nothing.
    ql::HttpRequestOptions marker;
    marker.url = "http://" + service.config().hosts.video + "/file/DLTESTUSER000001/DLTESTVIDEO00001.mp4";
    marker.headers = {{"Range", "bytes=0-131071"}};
    marker.useResponseCache = false;
    ASSERT_EQ(ql::httpLoadSync(marker).response.body.size(), 131072u);
    ASSERT_TRUE(qltest::runPending());
    EXPECT_EQ(fs::file_size(partial), size) << "nothing more comes in";
    EXPECT_FALSE(ql::LoginState::isLoggedIn());
    EXPECT_TRUE(ql::LessonPlayRecords::shared().records().empty());
    stack()->dismiss(false);
    EXPECT_EQ(rowTitle(settings->list(), 0, 1), "点此登录");
    EXPECT_TRUE(opens<LoginScreen>(settings->list(), 0, 1));
}

TEST_F(AccountScreensTest, AboutShowsTheSchoolsAddressAndNumberAndOpensThem) {
    QStringList opened;
    UrlOpener::setHandler([&](const QString& url) { opened << url; });
    auto* about = new AboutScreen();
    stack()->push(about, false);
    const QString web = "http://" + QString::fromStdString(service.config().hosts.main);
    EXPECT_EQ(about->webButton()->text(), "网址 : " + web);
    EXPECT_EQ(about->phoneButton()->text(), "客服电话 : 400-806-2026");
    about->webButton()->click();
    about->phoneButton()->click();
    EXPECT_EQ(opened, (QStringList{web, "tel:4008062026"}));
    EXPECT_EQ(QUrl(opened.back()).toString(), opened.back());  // handed to the system as it is, no host made of the digits
}

TEST_F(AccountScreensTest, FeedbackIsMailedAndAFailureKeepsTheText) {
    const std::string main = service.config().hosts.main;
    auto mails = [&] { return qltest::controlGet(main, "/control/records?kind=mail")["records"]; };
    SettingsScreen* settings = openSettings();
    settings->list()->tapRow(2, 1);
    ASSERT_TRUE(inFront<FeedbackScreen>());
    auto* feedback = dynamic_cast<FeedbackScreen*>(front());
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->title(), "意见反馈");

    feedback->input()->setPlainText("   \n");
    feedback->submitButton()->click();
    EXPECT_EQ(answerAlert(0), "|请您输入反馈内容");
    EXPECT_TRUE(mails().empty());

    // A relay that offers no STARTTLS is refused before the password would go in the clear.
    qltest::controlPost(main, "/control/smtp", {{"starttls", false}});
    const QString typed = "老师您好：\n希望增加申论批改的视频讲解。";
    feedback->input()->setPlainText(typed);
    feedback->submitButton()->click();
    EXPECT_TRUE(feedback->sending());
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 15000));
    EXPECT_EQ(answerAlert(0), "|提交失败，请重试!");
    EXPECT_EQ(front(), feedback);
    EXPECT_EQ(feedback->input()->toPlainText(), typed) << "the text stays for another try";
    EXPECT_TRUE(mails().empty());

    qltest::controlPost(main, "/control/smtp", {{"starttls", true}});
    feedback->submitButton()->click();
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 15000));
    EXPECT_EQ(answerAlert(0), "|提交成功，谢谢支持!");
    EXPECT_EQ(front(), settings) << "back to the settings";
    const auto received = mails();
    ASSERT_EQ(received.size(), 1u);
    const std::string message = received[0]["data"]["message"];
    EXPECT_NE(message.find("\r\n\r\n老师您好：\r\n希望增加申论批改的视频讲解。\r\n"), std::string::npos) << message;

    // Leaving during a send: the mail still goes, and no alert lands on a closed screen.
    auto* again = new FeedbackScreen();
    stack()->push(again, false);
    again->input()->setPlainText("第二条");
    again->submitButton()->click();
    stack()->pop(false);
    qltest::flushDeletes();
    ASSERT_TRUE(runUntil([&] { return mails().size() == 2; }, 15000));
    // A delivery started after it ends after it: by the time its answer is handed over, the
    // closed screen's would have been.
    bool markerDone = false;
    const auto relay = ql::MailSettings::current();
    auto marker = ql::deliverMailInBackground(relay, *ql::composeFeedback(relay, "第三条", "", std::time(nullptr)),
                                              [&](const ql::MailResult&) { markerDone = true; });
    ASSERT_TRUE(runUntil([&] { return markerDone; }, 15000));
    EXPECT_FALSE(Alert::visible(window.get()));
}
