// The download manager as the user meets it, offscreen against qinglan-service with real
// downloads into the app's folder; a driven movie player stands in for playing the files.

#include "AppTest.h"
#include "FakeMoviePlayer.h"
#include "GuiWait.h"
#include "ServiceControl.h"
#include "app/App.h"
#include "courses/LessonPlayer.h"
#include "database/LessonStore.h"
#include "download/DownloadListModel.h"
#include "download/DownloadRowDelegate.h"
#include "kit/GroupHeader.h"
#include "download/DownloadManagerScreen.h"
#include "download/LessonDownloads.h"
#include "kit/Alert.h"
#include "kit/ListView.h"
#include "kit/NavigationStack.h"
#include "kit/OverlayNotice.h"
#include "kit/PictureButton.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

using namespace qlgui;
using qltest::FakeMoviePlayer;
using qltest::runUntil;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "20261";
// Lessons the video host serves: a 2 MB one and lessons of course 10001.
constexpr const char* kSmallUid = "DLTESTUSER000001";
// The small pair is used by most tests; the last test's download shows this file is 2,000,000
// bytes long once it is finished.
constexpr const char* kSmallVid = "DLTESTVIDEO00001";
// The large pair is used only by the alerts test. There it is throttled to 4 × 1024 × 1024 bytes a
// second, so the 3G and space checks are seen while it is still queued.
constexpr const char* kLargeUid = "LARGEFILEUSER001";
constexpr const char* kLargeVid = "LARGEFILEVIDEO01";

// Builds on AppTest and logs the user in. It empties the shared LessonDownloads before and after
// each test, so rows adopted in one test are not seen by the next.
class DownloadManagerTest : public qltest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto& prefs = ql::Preferences::standard();
        prefs.setObject("userid", "kaoshi2026");
        prefs.setObject("True_userid", kUser);
        // The shared downloads object outlives each fixture, so it is emptied before any row is
        // queued.
        ql::LessonDownloads::shared().dropAll();
    }
    void TearDown() override {
        // Rows are dropped before the base teardown runs, while the app built by AppTest still
        // exists.
        ql::LessonDownloads::shared().dropAll();
        AppTest::TearDown();
    }
    NavigationStack* stack() { return app->navigationStack(); }
    // For example, finished(kSmallVid) gives caches()/20261/DLTESTVIDEO00001.mp4, and partial()
    // gives the same name under caches()/20261/temp.
    fs::path folder() const { return ql::paths::caches() / kUser; }
    fs::path finished(const char* vid) const { return folder() / (std::string(vid) + ".mp4"); }
    fs::path partial(const char* vid) const { return folder() / "temp" / (std::string(vid) + ".mp4"); }
    // Parent folders are created first. This lets a path such as finished(vid)/"inside" turn the
    // .mp4 name itself into a folder.
    static void write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void slowVideo(int bytesPerSec) {
        // Posts a fault to the service's control endpoint at its main host. The fault throttles
        // the video host, e.g. 400 * 1024 = 409,600 bytes a second.
        qltest::controlPost(service.config().hosts.main, "/control/faults",
                            {{"host", "video"}, {"slowBytesPerSec", bytesPerSec}});
    }
    // A stored download of the user, queued as its row (not started).
    std::shared_ptr<ql::DownloadRow> queue(const char* uid, const char* vid, ql::DownloadStatus status, const char* title,
                                           const char* current = "0", const char* total = "0") {
        ql::LessonStore store;
        // addDownload takes no sizes, so a second call writes them. They are strings in MB, as
        // lengthText "0.50/2.00MB" shows for "0.50" of "2.00".
        store.addDownload(uid, vid, kUser, status, title, "10001");
        store.updateDownloadRow(uid, vid, kUser, status, current, total);
        // The stored record is handed to the shared downloads, which returns its row without
        // starting it. The first test checks that isRunning is false before the screen opens.
        return ql::LessonDownloads::shared().adopt(stored(uid, vid));
    }
    ql::DownloadRecord stored(const char* uid, const char* vid) {
        // Takes the first stored record of the uid/vid pair, so it is only called after queue()
        // has stored one.
        return ql::LessonStore().downloadsOfVideo(uid, vid).at(0);
    }
    DownloadManagerScreen* open() {
        auto* screen = new DownloadManagerScreen();
        // Pushed without animation and waited on until visible, before any test taps a row or
        // reads its rect.
        stack()->push(screen, false);
        runUntil([&] { return screen->isVisible(); });
        return screen;
    }
    QRect rowRect(DownloadManagerScreen* screen, int row) {
        // A row's visual rect includes the course header drawn above it, when the row carries one.
        return screen->listView()->visualRect(screen->model()->index(row));
    }
    // The top left of the row's own part, under its course's header when it carries one.
    QPoint rowTop(DownloadManagerScreen* screen, int row) {
        const QRect r = rowRect(screen, row);
        // Example: the first row with a header has height kHeight + GroupHeader::kHeight, so
        // bottom + 1 - kHeight skips the header. For a row without a header this is simply its
        // top.
        return {r.left(), r.bottom() + 1 - DownloadRowDelegate::kHeight};
    }
    void tapButton(DownloadManagerScreen* screen, int row) {
        // Clicks a fixed offset from rowTop. The same spot is hit on every row, whether or not a
        // header sits above it.
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, rowTop(screen, row) + QPoint(289, 20));
    }
    void tapRow(DownloadManagerScreen* screen, int row) {
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, rowTop(screen, row) + QPoint(100, 60));
    }
    // The lesson player on screen, closed again; its source.
    QUrl playedAndClosed() {
        auto* player = window->findChild<LessonPlayer*>();
        // Returns an empty URL when no player is showing or the fake player has recorded nothing.
        if (!player || !FakeMoviePlayer::last) return {};
        // The source is read before done() closes the player. The wait afterwards lets a later
        // findChild check for no player mean something.
        const QUrl source = FakeMoviePlayer::last->source;
        player->done();
        runUntil([&] { return window->findChild<LessonPlayer*>() == nullptr; });
        return source;
    }
    QString notice() {
        // Reads the current notice without waiting for it or closing it, so callers poll it with
        // runUntil.
        auto* shown = OverlayNotice::visible(window.get());
        return shown ? shown->text() : QString();
    }
};

}  // namespace

TEST_F(DownloadManagerTest, OpeningStartsWaitingRowsAndShowsEachStateWithItsButton) {
    // Throttled so the first row stays downloading long enough to be paused and resumed by taps.
    slowVideo(400 * 1024);
    // Stored as Downloading but not running; opening the manager is what starts it.
    auto waiting = queue(kSmallUid, kSmallVid, ql::DownloadStatus::Downloading, "开班导学：国考笔试全景与学习方法");
    // 0.50 of 2.00 MB is shown as "25％".
    auto paused = queue("UIDPAUSED0000001", "VIDPAUSED0000001", ql::DownloadStatus::Paused, "言语理解：逻辑填空的语境分析", "0.50", "2.00");
    auto done = queue("UIDFINISHED00001", "VIDFINISHED00001", ql::DownloadStatus::Finished, "申论：大作文立意与谋篇", "3.20", "3.20");
    // The finished row needs its file for play to open a player; the file is removed later to
    // check the opposite.
    write(finished("VIDFINISHED00001"), "the lesson");
    EXPECT_FALSE(waiting->download().isRunning());

    auto* screen = open();
    EXPECT_EQ(screen->title(), "下载管理");
    ASSERT_EQ(screen->model()->rowCount(), 3);
    // One course: its header over the first row, "已完成 1/3" of its lessons.
    EXPECT_EQ(rowRect(screen, 0).height(), DownloadRowDelegate::kHeight + GroupHeader::kHeight);
    EXPECT_EQ(rowRect(screen, 1).height(), DownloadRowDelegate::kHeight);
    ASSERT_TRUE(screen->model()->headerAbove(0));
    EXPECT_EQ(screen->model()->headerAbove(0)->progress, "已完成 1/3");
    EXPECT_FALSE(screen->model()->headerAbove(1));
    EXPECT_TRUE(waiting->download().isRunning()) << "a row waiting to download starts";
    EXPECT_FALSE(paused->download().isRunning()) << "a paused row stays paused";
    EXPECT_EQ(paused->look().progressText, "25％");
    EXPECT_EQ(paused->look().lengthText, "0.50/2.00MB");
    EXPECT_EQ(done->look().progressText, "100％");
    // Waits for bytes to arrive, so the state table below sees the row downloading.
    ASSERT_TRUE(runUntil([&] { return waiting->currentSize() > 0; }, 10000));
    struct Expected {
        std::shared_ptr<ql::DownloadRow> row;
        const char* status;
        bool pause, start, play;
    };
    // Each state with the buttons it shows: pause only while downloading, start when paused, play
    // when finished.
    for (const auto& e : {Expected{waiting, "下载中", true, false, false}, Expected{paused, "已暂停", false, true, false},
                          Expected{done, "已完成", false, false, true}}) {
        SCOPED_TRACE(e.status);
        EXPECT_EQ(e.row->look().statusText, e.status);
        EXPECT_EQ(e.row->look().pauseShown, e.pause);
        EXPECT_EQ(e.row->look().startShown, e.start);
        EXPECT_EQ(e.row->look().playShown, e.play);
    }
    ASSERT_TRUE(screen->editButton());
    EXPECT_EQ(screen->rightItem(), screen->editButton());
    EXPECT_TRUE(screen->spaceBar()->isVisible());
    EXPECT_TRUE(screen->spaceBar()->text().startsWith("剩余空间：")) << screen->spaceBar()->text().toStdString();
    EXPECT_TRUE(screen->spaceBar()->text().contains("   总空间："));
    EXPECT_FALSE(screen->emptyLabel()->isVisible());

    // The state buttons: pause, start again, play.
    tapButton(screen, 0);
    EXPECT_EQ(waiting->state(), ql::DownloadStatus::Paused);
    EXPECT_FALSE(waiting->download().isRunning());
    // Pausing is written through to the store, not only to the row.
    EXPECT_EQ(stored(kSmallUid, kSmallVid).status, ql::DownloadStatus::Paused);
    tapButton(screen, 0);
    // A resumed row goes back to Queued, not Downloading, until bytes come in.
    EXPECT_EQ(waiting->state(), ql::DownloadStatus::Queued) << "waiting for bytes";
    EXPECT_TRUE(waiting->download().isRunning());
    tapButton(screen, 1);
    EXPECT_EQ(paused->state(), ql::DownloadStatus::Queued);
    EXPECT_EQ(stored("UIDPAUSED0000001", "VIDPAUSED0000001").status, ql::DownloadStatus::Queued);
    // The video host does not have that lesson: the row says so and offers a retry.
    ASSERT_TRUE(runUntil([&] { return paused->state() == ql::DownloadStatus::Failed; }, 10000));
    EXPECT_EQ(paused->look().statusText, "下载失败");
    EXPECT_EQ(paused->look().reasonText, "课程文件不存在");
    EXPECT_TRUE(paused->look().startShown);
    EXPECT_EQ(paused->look().progressText, "0％") << "what it had is gone";
    // The failure drops both the shown progress and the stored current size to zero.
    EXPECT_EQ(stored("UIDPAUSED0000001", "VIDPAUSED0000001").currentsize, "0");
    tapButton(screen, 1);
    EXPECT_TRUE(paused->download().isRunning()) << "retried";
    // The retry runs and ends the same way, with the Missing failure.
    ASSERT_TRUE(runUntil([&] { return !paused->download().isRunning(); }, 10000));
    EXPECT_EQ(paused->failure(), ql::DownloadFailure::Missing);
    tapButton(screen, 2);
    // The play button opens the player on the local file path, not on a network URL.
    EXPECT_EQ(playedAndClosed(), QUrl::fromLocalFile(QString::fromStdString(finished("VIDFINISHED00001").string())));

    // A tap on a finished row plays it once; on other rows it does nothing.
    tapRow(screen, 0);
    EXPECT_FALSE(window->findChild<LessonPlayer*>());
    tapRow(screen, 2);
    EXPECT_TRUE(playedAndClosed().isLocalFile());
    // Not without the file.
    fs::remove(finished("VIDFINISHED00001"));
    tapRow(screen, 2);
    tapButton(screen, 2);
    EXPECT_FALSE(window->findChild<LessonPlayer*>());

    // Editing: the button switches its picture and the list its mode.
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->listView()->isEditing());
    // The edit button swaps its picture between the done and edit images as the list enters and
    // leaves edit mode.
    EXPECT_EQ(screen->editButton()->normalPicture(), "Done_nomal.png");
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->listView()->isEditing());
    EXPECT_EQ(screen->editButton()->normalPicture(), "edit.png");
}

TEST_F(DownloadManagerTest, DeletingRemovesRowFilesAndStoredRowOrSaysItFailed) {
    // Three rows: one with no bytes, one with a partial file under temp, and one whose finished
    // path is a folder so it cannot be removed.
    queue("UIDNOTHING000001", "VIDNOTHING000001", ql::DownloadStatus::Paused, "还没下载的一讲");
    queue("UIDPARTIAL000001", "VIDPARTIAL000001", ql::DownloadStatus::Paused, "下了一半的一讲", "1.00", "2.00");
    write(partial("VIDPARTIAL000001"), "half");
    queue("UIDSTUCK00000001", "VIDSTUCK00000001", ql::DownloadStatus::Finished, "删不掉的一讲", "2.00", "2.00");
    write(finished("VIDSTUCK00000001") / "inside", "x");  // a folder where the file should be
    auto* screen = open();
    auto& list = *screen->listView();
    ASSERT_EQ(screen->model()->rowCount(), 3);

    // By a swipe's button.
    list.revealRowAction(0);
    ASSERT_TRUE(list.rowActionButton());
    EXPECT_EQ(list.rowActionButton()->text(), "删除");
    list.rowActionButton()->click();
    // The notice text differs between the file-less row deleted here ("已删除～") and the partial row
    // deleted below ("已删除").
    EXPECT_TRUE(runUntil([&] { return notice() == "已删除～"; }));
    EXPECT_EQ(screen->model()->rowCount(), 2);
    EXPECT_TRUE(ql::LessonStore().downloadsOfVideo("UIDNOTHING000001", "VIDNOTHING000001").empty());

    // By the delete control of edit mode.
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    // In edit mode, a click at this offset from row 1's top left is on its delete control. It
    // reveals the action for that row instead of tapping it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowRect(screen, 1).topLeft() + QPoint(21, 45));
    ASSERT_TRUE(list.rowActionButton());
    EXPECT_EQ(list.rowActionRow(), 1);
    list.rowActionButton()->click();
    EXPECT_TRUE(runUntil([&] { return notice() == "删除失败，请稍后重试"; }));
    // A failed delete leaves all three places unchanged: the model, the shared rows and the store.
    EXPECT_EQ(screen->model()->rowCount(), 2) << "the row stays while its file does";
    EXPECT_EQ(ql::LessonDownloads::shared().rows().size(), 2u);
    EXPECT_EQ(ql::LessonStore().downloadsOfVideo("UIDSTUCK00000001", "VIDSTUCK00000001").size(), 1u);

    // With the first row gone, the partial row is now row 0 and the stuck row is row 1.
    list.revealRowAction(0);
    list.rowActionButton()->click();
    EXPECT_TRUE(runUntil([&] { return notice() == "已删除"; }));
    EXPECT_FALSE(fs::exists(partial("VIDPARTIAL000001")));
    EXPECT_EQ(screen->model()->rowCount(), 1);

    // Removing the folder lets the last delete succeed. The empty list then hides the space bar,
    // drops the edit button and leaves edit mode.
    fs::remove_all(finished("VIDSTUCK00000001"));
    list.revealRowAction(0);
    list.rowActionButton()->click();
    EXPECT_EQ(screen->model()->rowCount(), 0);
    EXPECT_TRUE(ql::LessonDownloads::shared().rows().empty());
    EXPECT_TRUE(screen->emptyLabel()->isVisible());
    EXPECT_EQ(screen->emptyLabel()->text(), "您当前的下载列表为空");
    EXPECT_FALSE(screen->spaceBar()->isVisible());
    EXPECT_EQ(screen->rightItem(), nullptr);
    EXPECT_FALSE(list.isEditing());
}

TEST_F(DownloadManagerTest, DownloadGoesOnWhileTheManagerIsClosedAndReopened) {
    slowVideo(512 * 1024);
    auto row = queue(kSmallUid, kSmallVid, ql::DownloadStatus::Downloading, "开班导学：国考笔试全景与学习方法");
    // A QPointer is used so the test can see the screen being destroyed after the pop.
    QPointer<DownloadManagerScreen> first = open();
    ASSERT_TRUE(runUntil([&] { return row->currentSize() > 0.05f; }, 10000));
    stack()->pop(false);
    // Deletes are flushed so the popped screen is really destroyed before its callbacks are
    // checked.
    qltest::flushDeletes();
    ASSERT_FALSE(first);
    // Closing the screen clears the row's callbacks, while the download itself keeps running.
    EXPECT_FALSE(row->onChanged) << "a closed manager hears nothing more";
    EXPECT_FALSE(row->onPlay);
    const float whenClosed = row->currentSize();
    ASSERT_TRUE(runUntil([&] { return row->currentSize() > whenClosed + 0.05f; }, 10000)) << "the download goes on";

    auto* second = open();
    // Opening a new manager attaches its callbacks to the running row again.
    EXPECT_TRUE(row->onChanged);
    ASSERT_TRUE(runUntil([&] { return row->state() == ql::DownloadStatus::Finished; }, 20000));
    EXPECT_EQ(row->look().statusText, "已完成");
    EXPECT_EQ(second->model()->rowCount(), 1);

    // A manager going away after a newer one took the rows over leaves the newer one's events.
    auto* older = new DownloadManagerScreen();
    auto* newer = new DownloadManagerScreen();
    delete older;
    EXPECT_TRUE(row->onChanged);
    delete newer;
    EXPECT_FALSE(row->onChanged);
}

TEST_F(DownloadManagerTest, WifiAndSpaceAlertsShowWithoutTheManager) {
    auto row = queue(kLargeUid, kLargeVid, ql::DownloadStatus::Downloading, "全真模考讲评（高清完整版）");
    slowVideo(4 * 1024 * 1024);
    useNetwork("3g");  // the app turned WiFi only on at its start
    // Started on 3G with WiFi-only on, the row shows the alert, stays Queued and waiting for WiFi,
    // and downloads nothing.
    row->start();
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 10000));
    auto* alert = Alert::visible(window.get());
    EXPECT_EQ(alert->message(), "当前没有WIFI网络!使用3G下载请更改设置");
    EXPECT_EQ(alert->buttons(), QStringList{"好"});
    EXPECT_EQ(row->state(), ql::DownloadStatus::Queued);
    EXPECT_TRUE(row->waitingForWifi());
    EXPECT_FALSE(row->download().isRunning());
    alert->press(0);

    // WiFi-only is turned off, so the next start passes the network check. freeSpace is stubbed to
    // 5 × 1,048,576 bytes, which is under the 10M named by the alert.
    ql::Preferences::standard().setObject("wifi", "ONLYWIFIISOFF");
    row->freeSpace = [] { return std::optional<std::uint64_t>(5ull * 1048576); };
    row->startButtonPressed();
    ASSERT_TRUE(runUntil([&] { return Alert::visible(window.get()) != nullptr; }, 10000));
    EXPECT_EQ(Alert::visible(window.get())->message(), "当前剩余空间不足10M，请删除部分视频后下载");
    EXPECT_EQ(row->state(), ql::DownloadStatus::Failed);
    EXPECT_EQ(row->failure(), ql::DownloadFailure::DiskFull);
}

TEST_F(DownloadManagerTest, FinishedDownloadPlaysFromItsFileWithTheServiceStopped) {
    auto row = queue(kSmallUid, kSmallVid, ql::DownloadStatus::Downloading, "开班导学：国考笔试全景与学习方法");
    auto* screen = open();
    // Unthrottled, so the 2,000,000-byte file finishes within the 20-second wait.
    ASSERT_TRUE(runUntil([&] { return row->state() == ql::DownloadStatus::Finished; }, 20000));
    EXPECT_EQ(stored(kSmallUid, kSmallVid).status, ql::DownloadStatus::Finished);
    // With the service stopped, playing can only come from the downloaded file.
    service.stop();
    tapRow(screen, 0);
    EXPECT_EQ(playedAndClosed(), QUrl::fromLocalFile(QString::fromStdString(finished(kSmallVid).string())));
    EXPECT_EQ(fs::file_size(finished(kSmallVid)), 2000000u);
}

TEST_F(DownloadManagerTest, WithoutALoginTheManagerSaysSo) {
    // Only userid is removed; True_userid stays set, yet the manager shows the not-logged-in text
    // and no edit button.
    ql::Preferences::standard().removeObject("userid");
    auto* screen = open();
    EXPECT_TRUE(screen->emptyLabel()->isVisible());
    EXPECT_EQ(screen->emptyLabel()->text(), "您尚未登录");
    EXPECT_FALSE(screen->spaceBar()->isVisible());
    EXPECT_EQ(screen->editButton(), nullptr);
}
