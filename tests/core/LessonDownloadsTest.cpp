// Download rows and their owner: the rules a row runs while downloading, what it writes to the
// database and shows, and what the owner answers of a lesson, against the real service, engine
// and database.

#include "database/LocalDatabase.h"
#include "database/LessonStore.h"
#include "ServiceControl.h"
#include "TestSupport.h"
#include "account/Account.h"
#include "download/LessonDownloads.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/SandboxPaths.h"
#include "protocol/NetworkType.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// The ids of the large lesson, whose file the tests expect to report a total of 150 MB (157286400
// bytes, the figure the logout test divides by); the other tests use ids of their own.
constexpr const char* kLargeUid = "LARGEFILEUSER001";
constexpr const char* kLargeVid = "LARGEFILEVIDEO01";

// Fixture for the download rows and their owner: the real service process, a run loop that the
// tests drive with runUntil, and a LessonStore that the tests use to write and read the download
// records directly.
class LessonDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp ends the test at once if the service process did not come up, so no test
        // runs against a dead host by accident.
        ASSERT_TRUE(service.ok());
        useNetwork("wifi");
        // Work posted to the main queue runs on this loop, so nothing the rows post moves on until
        // a test calls loop.runUntil.
        MainQueue::setMain(&loop);
        // Closing the shared database first means the test gets no connection left open by an
        // earlier test.
        LocalDatabase::closeSharedDatabase();
        paths::prepare();
        auto& prefs = Preferences::standard();
        prefs.setObject("userid", "kaoshi2026");
        // True_userid 5301 is the logged-in user: it names the cache folder the files go to (see
        // folder()) and the owner id the records are stored under.
        prefs.setObject("True_userid", "5301");
        // This turns the WiFi-only rule on: on "3g" a report then raises the alert that the WiFi
        // test checks, instead of going on.
        prefs.setObject("wifi", "ONLYWIFIISON");
    }
    void TearDown() override {
        // The owner is shared and outlives each fixture, so its rows are dropped here, or the next
        // test would start with them.
        LessonDownloads::shared().dropAll();
        qltest::disconnectClient();
    }
    // Sets the network type in a copy of the service's config and makes that copy current; the
    // tests then read NetworkType::current(), and that reading is when a waiting row hears of the
    // change.
    void useNetwork(const char* type) {
        AppConfig config = service.config();
        config.network = type;
        AppConfig::setCurrent(config);
    }
    // A stored download of the large lesson for the logged-in user, and its row (not started).
    std::shared_ptr<DownloadRow> queueLarge(DownloadStatus status = DownloadStatus::Downloading) {
        // The record is stored under owner 5301 with tag 10001; that tag comes back as the alert
        // tag in the disk-full checks. at(0) throws if the store did not keep the record.
        dao.addDownload(kLargeUid, kLargeVid, "5301", status, "第十二讲：申论大作文", "10001");
        return LessonDownloads::shared().adopt(dao.downloadsOfVideo(kLargeUid, kLargeVid).at(0));
    }
    // Reads the record from the database on each call, so a check sees what the row actually wrote
    // and not a copy taken earlier.
    DownloadRecord stored() { return dao.downloadsOfVideo(kLargeUid, kLargeVid).at(0); }
    std::filesystem::path folder() const { return paths::caches() / "5301"; }
    // Bytes still arriving go to caches/5301/temp/<vid>.mp4; a finished file sits at
    // caches/5301/<vid>.mp4, the path that play hands out.
    std::filesystem::path partial(const char* vid = kLargeVid) const { return folder() / "temp" / (std::string(vid) + ".mp4"); }
    std::filesystem::path finished(const char* vid = kLargeVid) const { return folder() / (std::string(vid) + ".mp4"); }
    // Starts `row` slowed down and waits until some of it is on disk.
    void downloadSome(DownloadRow& row) {
        // Slowing the video host to 2 MiB/s keeps the 150 MB download going long enough for the
        // test to act on it mid-file.
        qltest::controlPost(service.config().hosts.main, "/control/faults",
                            {{"host", "video"}, {"slowBytesPerSec", 2 * 1024 * 1024}});
        row.start();
        // currentSize() is a share of the whole file, so 0.01 means 1 %, about 1.5 MB of the 150
        // MB lesson.
        loop.runUntil([&] { return row.currentSize() > 0.01f; }, 10s);
        // runUntil also returns on timeout, so the condition is asserted again here.
        ASSERT_GT(row.currentSize(), 0.01f);
    }

    // Declared first, so the service is built before the loop and the store and is destroyed after
    // them.
    qltest::ServiceProcess service;
    RunLoop loop;
    LessonStore dao;
};

}  // namespace

TEST_F(LessonDownloadsTest, ProgressIsShownOnEvenPercentsAndStoredAtCheckpoints) {
    // At 4 MiB/s the first bytes arrive well within the 10 s wait below, and the download is
    // nowhere near done when it is paused.
    qltest::controlPost(service.config().hosts.main, "/control/faults",
                        {{"host", "video"}, {"slowBytesPerSec", 4 * 1024 * 1024}});
    auto row = queueLarge();
    // A row that has not been started yet shows the waiting text and offers the start button.
    EXPECT_EQ(row->look().statusText, "等待中");
    EXPECT_TRUE(row->look().startShown);
    row->start();
    EXPECT_TRUE(row->look().pauseShown);
    // The test waits for the total size as well, because the checks below multiply the reported
    // shares by the 150 MB total.
    loop.runUntil([&] { return row->download().fileTotalSize() > 0 && row->currentSize() > 0; }, 10s);
    row->download().pauseLoad();  // from here on the test reports progress itself
    ASSERT_FLOAT_EQ(row->download().fileTotalSize(), 150.0f);

    // 0.305 of 150 MB is 45.75 MB, stored with two decimals; the percent text drops the fraction,
    // so 30.5 % shows as 30％.
    row->progressChanged(0.305f);
    EXPECT_EQ(stored().currentsize, "45.75");
    EXPECT_EQ(stored().filetotalsize, "150.00");
    EXPECT_EQ(row->look().progressText, "30％");
    EXPECT_EQ(row->look().lengthText, "45.75/150.00MB");

    row->progressChanged(0.315f);  // 31 %: neither shown nor stored
    EXPECT_EQ(stored().currentsize, "45.75");
    EXPECT_EQ(row->look().progressText, "30％");

    row->progressChanged(0.625f);  // 62 %: the 60 % checkpoint was passed between reports
    // 0.625 × 150 = 93.75 MB. It is stored because 60 % was crossed since the last stored report,
    // even though no report fell on 60 % itself.
    EXPECT_EQ(stored().currentsize, "93.75");
    EXPECT_EQ(row->look().progressText, "62％");

    // Pausing stores the Paused status at once and swaps the pause button back for start.
    row->pauseButtonPressed();
    EXPECT_EQ(stored().status, DownloadStatus::Paused);
    EXPECT_EQ(row->look().statusText, "已暂停");
    EXPECT_TRUE(row->look().startShown);
    EXPECT_FALSE(row->look().pauseShown);
}

TEST_F(LessonDownloadsTest, WifiOnlyRuleWaitsForWifiAndAFullDiskFailsWithAnAlert) {
    auto row = queueLarge();
    std::vector<DownloadAlert> alerts;
    // Alerts go to this callback while a screen shows the row; the end of the test covers the case
    // with no callback set.
    row->onAlert = [&](const DownloadAlert& a) { alerts.push_back(a); };

    // With the WiFi-only rule on, the next progress report on 3g raises one alert and stops the
    // row, rather than letting it carry on.
    useNetwork("3g");
    row->progressChanged(0.1f);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "当前没有WIFI网络!使用3G下载请更改设置");
    EXPECT_EQ(alerts[0].button, "好");
    // Not paused by the user: it waits for WiFi, stored as still to download.
    EXPECT_EQ(row->state(), DownloadStatus::Queued);
    EXPECT_TRUE(row->waitingForWifi());
    EXPECT_EQ(row->look().statusText, "等待中");
    EXPECT_EQ(row->look().reasonText, "等待WiFi网络");
    EXPECT_EQ(stored().status, DownloadStatus::Queued);
    // Opening the manager calls resumeDownloading, which must not run a row that is waiting for
    // WiFi while the network is still 3g.
    LessonDownloads::shared().resumeDownloading();
    EXPECT_FALSE(row->download().isRunning()) << "opening the manager does not run it on 3G";
    // The network type turning WiFi starts it.
    EXPECT_EQ(NetworkType::current(), "3g");
    useNetwork("wifi");
    EXPECT_EQ(NetworkType::current(), "wifi");
    // The restart goes through the loop, so the test runs the loop until the engine is running
    // again.
    loop.runUntil([&] { return row->download().isRunning(); }, 5s);
    EXPECT_TRUE(row->download().isRunning());
    EXPECT_FALSE(row->waitingForWifi());
    // Pausing here means the disk check below starts from a paused row.
    row->pauseButtonPressed();

    // 9 MiB + 1048575 bytes is 10 MiB minus one byte, just under the 10 MB limit, so the next
    // report fails the row for a full disk.
    row->freeSpace = [] { return std::optional<std::uint64_t>(9ull * 1048576 + 1048575); };
    row->startButtonPressed();
    row->progressChanged(0.2f);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, "当前剩余空间不足10M，请删除部分视频后下载");
    // The tag is the 10001 the record was stored with.
    EXPECT_EQ(alerts[1].tag, 10001);
    EXPECT_EQ(row->state(), DownloadStatus::Failed);
    EXPECT_EQ(row->failure(), DownloadFailure::DiskFull);
    EXPECT_EQ(row->look().reasonText, "存储空间不足");
    EXPECT_EQ(stored().failure, DownloadFailure::DiskFull);
    EXPECT_FALSE(row->download().isRunning());

    // Exactly 10 MiB (10485760 bytes) is enough, so the limit needs free space of at least 10 MiB.
    row->freeSpace = [] { return std::optional<std::uint64_t>(10ull * 1048576); };
    row->startButtonPressed();
    row->progressChanged(0.2f);  // the answer: the share already present
    // The first report after a start still leaves the row Queued; only the next report, with bytes
    // behind it, makes it Downloading.
    EXPECT_EQ(row->state(), DownloadStatus::Queued);
    row->progressChanged(0.21f);  // bytes
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(row->state(), DownloadStatus::Downloading);

    // With no screen showing the row, the app's alert tells the user.
    std::vector<DownloadAlert> appAlerts;
    // setAppAlert is static and so reaches every row; it is cleared again right after this check
    // so later tests do not hear it.
    DownloadRow::setAppAlert([&](const DownloadAlert& a) { appAlerts.push_back(a); });
    row->onAlert = nullptr;
    // 5 MiB is under the limit, and with onAlert cleared the alert has to go to the app alert
    // instead.
    row->freeSpace = [] { return std::optional<std::uint64_t>(5ull * 1048576); };
    row->progressChanged(0.3f);
    DownloadRow::setAppAlert(nullptr);
    ASSERT_EQ(appAlerts.size(), 1u);
    EXPECT_EQ(appAlerts[0].tag, 10001);
    // The row's own list stays at two alerts: a row alert and the app alert are never both raised
    // for one event.
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(LessonDownloadsTest, FinishedRowStoresItselfAndTellsTheOwnersListeners) {
    auto row = queueLarge();
    const VideoIds ids{kLargeUid, kLargeVid};
    auto& downloads = LessonDownloads::shared();
    std::vector<LessonDownloads::State> heard;
    // Each notification records the owner's state for the large lesson at that moment, so the test
    // sees the order of changes as listeners saw them.
    auto token = downloads.listen([&] { heard.push_back(downloads.state(ids)); });
    std::filesystem::path played;
    row->onPlay = [&](const std::filesystem::path& p) { played = p; };
    EXPECT_EQ(downloads.state(ids), LessonDownloads::State::Queued);
    // fileOf is empty until the lesson is finished.
    EXPECT_FALSE(downloads.fileOf(ids));
    row->start();
    // 30 s leaves room for all 150 MB at full speed, since no fault is set in this test.
    loop.runUntil([&] { return row->state() == DownloadStatus::Finished; }, 30s);
    ASSERT_EQ(row->state(), DownloadStatus::Finished);
    // Only the two changes are heard: Queued was already the state before the start, so it is not
    // heard again.
    EXPECT_EQ(heard, (std::vector<LessonDownloads::State>{LessonDownloads::State::Downloading,
                                                          LessonDownloads::State::Finished}));
    EXPECT_EQ(downloads.fileOf(ids), finished());
    EXPECT_EQ(stored().status, DownloadStatus::Finished);
    // A finished row stores the full 150 MB as its current size.
    EXPECT_EQ(stored().currentsize, "150.00");
    EXPECT_TRUE(row->look().playEnabled);
    row->playButtonPressed();
    EXPECT_EQ(played, paths::caches() / "5301" / (std::string(kLargeVid) + ".mp4"));
}

// A long list: the start makes only the rows that may run; the others are read as they are asked
// for, in the order they were queued, and a lesson's state is known without making its row first.
TEST_F(LessonDownloadsTest, ALongListIsReadAsItIsNeeded) {
    auto& downloads = LessonDownloads::shared();
    const int kRows = 2000;
    // "LONGLISTVID" is 11 characters and %05d adds 5 more, so each id is 16 characters and needs
    // the 17-byte buffer for the terminating NUL.
    auto vid = [](int i) {
        char id[17];
        std::snprintf(id, sizeof id, "LONGLISTVID%05d", i);
        return std::string(id);
    };
    for (int i = 0; i < kRows; ++i) {
        // Row 1500 is the only one downloading; of the others, odd rows are Finished and even rows
        // are Paused. So 700 is Paused and 1201 is Finished.
        const auto status = i == 1500 ? DownloadStatus::Downloading : i % 2 ? DownloadStatus::Finished : DownloadStatus::Paused;
        ASSERT_TRUE(dao.addDownload("LONGLISTUSER0001", vid(i), "5301", status, "第" + std::to_string(i) + "讲", "10001"));
    }
    downloads.restore();
    EXPECT_EQ(downloads.count(), kRows);
    // Only row 1500 may run, so it is the only row made; count() still reports all 2000 records.
    EXPECT_EQ(downloads.madeCount(), 1) << "only the row to download is made at the start";

    // Asking for index 700 reads that row in queue order and makes it, and indexOf gives the same
    // position back.
    auto row = downloads.rowAt(700);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->record().vid, vid(700));
    EXPECT_EQ(row->state(), DownloadStatus::Paused);
    EXPECT_EQ(downloads.indexOf(row.get()), 700);
    // 1201 is stored as finished, but no file was ever written for it, so its state is Missing.
    EXPECT_EQ(downloads.state({"LONGLISTUSER0001", vid(1201)}), LessonDownloads::State::Missing) << "finished, no file";
    // A record that was downloading is restored as Queued.
    EXPECT_EQ(downloads.state({"LONGLISTUSER0001", vid(1500)}), LessonDownloads::State::Queued);
    // The same video under another video user matches no record.
    EXPECT_EQ(downloads.state({"SOMEONEELSE00001", vid(1200)}), LessonDownloads::State::None) << "another video user's";
    EXPECT_EQ(downloads.madeCount(), 3);

    // A deletion from the middle, and a lesson added at the end.
    EXPECT_NE(downloads.remove(*row), LessonDownloads::Deletion::Failed);
    EXPECT_EQ(downloads.count(), kRows - 1);
    // Once the row is removed, the rows after it move down by one, so index 700 now holds video
    // 701.
    EXPECT_EQ(downloads.rowAt(700)->record().vid, vid(701));
    EXPECT_EQ(downloads.add({"LONGLISTUSER0001", "LONGLISTVIDNEW01"}, "新的一讲", "10001"), LessonDownloads::AddResult::Added);
    // The added lesson takes the last place, index 1999, which brings the count back to 2000.
    EXPECT_EQ(downloads.rowAt(kRows - 1)->record().vid, "LONGLISTVIDNEW01");
    // A restore keeps the rows already made.
    auto added = downloads.rowAt(kRows - 1);
    downloads.restore();
    // The second restore hands back the same row object and makes no duplicate rows.
    EXPECT_EQ(downloads.rowAt(kRows - 1), added);
    EXPECT_EQ(downloads.count(), kRows);
}

TEST_F(LessonDownloadsTest, RestoreStartsWhatWasDownloadingAndAnswersForItsUserOnly) {
    auto& downloads = LessonDownloads::shared();
    dao.addDownload("DLTESTUSER000001", "DLTESTVIDEO00001", "5301", DownloadStatus::Paused, "已暂停的一讲", "10001");
    // 0.50 of 2.00 MB is the 25 % that the paused row shows below.
    dao.updateDownloadRow("DLTESTUSER000001", "DLTESTVIDEO00001", "5301", DownloadStatus::Paused, "0.50", "2.00");
    dao.addDownload(kLargeUid, kLargeVid, "5301", DownloadStatus::Downloading, "第十二讲：申论大作文", "10001");
    // This record's owner is 7777, not the logged-in 5301, so restore leaves it out.
    dao.addDownload("OTHERUSER0000001", "OTHERVIDEO000001", "7777", DownloadStatus::Downloading, "别人的课", "1");

    downloads.restore();
    ASSERT_EQ(downloads.rows().size(), 2u);  // only the logged-in user's rows
    for (const auto& row : downloads.rows()) {
        // The record that was downloading comes back Queued and running; the paused one comes back
        // paused and does not run.
        const bool queued = row->state() == DownloadStatus::Queued;
        EXPECT_EQ(row->download().isRunning(), queued) << row->record().title;
        if (!queued) {
            // A paused row shows its progress from the stored sizes only when it is asked to, here
            // 0.50/2.00 MB.
            row->showStoredProgress();
            EXPECT_EQ(row->look().progressText, "25％");
            EXPECT_EQ(row->look().lengthText, "0.50/2.00MB");
            EXPECT_FALSE(row->look().playEnabled);
        }
    }
    EXPECT_EQ(downloads.state({"DLTESTUSER000001", "DLTESTVIDEO00001"}), LessonDownloads::State::Paused);
    EXPECT_EQ(downloads.state({"OTHERUSER0000001", "OTHERVIDEO000001"}), LessonDownloads::State::None);
    // Another user of the device sees none of these.
    Preferences::standard().setObject("True_userid", "7777");
    EXPECT_EQ(downloads.state({"DLTESTUSER000001", "DLTESTVIDEO00001"}), LessonDownloads::State::None);
    Preferences::standard().setObject("True_userid", "5301");

    downloads.dropAll();
    EXPECT_TRUE(downloads.rows().empty());

    // Nobody logged in: no rows at all.
    Preferences::standard().removeObject("True_userid");
    downloads.restore();
    EXPECT_TRUE(downloads.rows().empty());

    // A user id that is no plain id names no folder: no row, so no engine working elsewhere.
    Preferences::standard().setObject("True_userid", "../../evil");
    // adopt refuses the record, and add reports NoAccount, because the user id is unusable as a
    // folder.
    EXPECT_EQ(downloads.adopt(stored()), nullptr);
    EXPECT_EQ(downloads.add({"DLTESTUSER000002", "DLTESTVIDEO00002"}, "第二讲", "10001"),
              LessonDownloads::AddResult::NoAccount);
}

TEST_F(LessonDownloadsTest, AddingALessonLeavesPausedDownloadsPausedAndTwiceQueuesOnce) {
    auto& downloads = LessonDownloads::shared();
    // At 1 MiB/s the large lesson is still running when it is paused just below.
    qltest::controlPost(service.config().hosts.main, "/control/faults",
                        {{"host", "video"}, {"slowBytesPerSec", 1024 * 1024}});
    ASSERT_EQ(downloads.add({kLargeUid, kLargeVid}, "第十二讲：申论大作文", "10001"), LessonDownloads::AddResult::Added);
    auto large = downloads.rows().at(0);
    EXPECT_TRUE(large->download().isRunning()) << "an added lesson starts";
    large->pauseButtonPressed();
    EXPECT_EQ(downloads.state({kLargeUid, kLargeVid}), LessonDownloads::State::Paused);

    // Adding a lesson starts that lesson only; the paused row stays paused, in memory and in the
    // database.
    ASSERT_EQ(downloads.add({"DLTESTUSER000001", "DLTESTVIDEO00001"}, "第一讲", "10001"), LessonDownloads::AddResult::Added);
    EXPECT_FALSE(large->download().isRunning()) << "the paused one stays paused";
    EXPECT_EQ(stored().status, DownloadStatus::Paused);
    // A lesson that already has a row is not queued again: add reports AlreadyQueued and makes no
    // second row or record.
    EXPECT_EQ(downloads.add({kLargeUid, kLargeVid}, "第十二讲：申论大作文", "10001"), LessonDownloads::AddResult::AlreadyQueued);
    // A video user id holding a slash and ".." is refused as NoVideo.
    EXPECT_EQ(downloads.add({"DL/..", "x"}, "坏的", "10001"), LessonDownloads::AddResult::NoVideo);
    EXPECT_EQ(downloads.rows().size(), 2u);
    EXPECT_EQ(dao.userDownloads().size(), 2u);
}

TEST_F(LessonDownloadsTest, DeletingTakesFilesAndStoredRowOrKeepsTheRow) {
    auto& downloads = LessonDownloads::shared();
    using Deletion = LessonDownloads::Deletion;
    {
        SCOPED_TRACE("nothing downloaded yet");
        auto row = queueLarge();
        // With no file on disk, removing still takes both the stored record and the row away.
        EXPECT_EQ(downloads.remove(*row), Deletion::NothingOnDisk);
        EXPECT_TRUE(dao.downloadsOfVideo(kLargeUid, kLargeVid).empty());
        EXPECT_TRUE(downloads.rows().empty());
    }
    {
        SCOPED_TRACE("half downloaded, running");
        auto row = queueLarge();
        downloadSome(*row);
        // Removing a running row stops its engine and deletes the partial file.
        EXPECT_EQ(downloads.remove(*row), Deletion::RemovedFiles);
        EXPECT_FALSE(row->download().isRunning());
        EXPECT_FALSE(std::filesystem::exists(partial()));
        EXPECT_TRUE(dao.downloadsOfVideo(kLargeUid, kLargeVid).empty());
        EXPECT_TRUE(downloads.rows().empty());
        // The loop runs for 300 ms so that any late write from the stopped engine would have time
        // to recreate the file.
        loop.runUntil([] { return false; }, 300ms);
        EXPECT_FALSE(std::filesystem::exists(partial())) << "nothing writes it again";
    }
    {
        SCOPED_TRACE("finished, with a stray partial file");
        auto row = queueLarge(DownloadStatus::Finished);
        std::filesystem::create_directories(partial().parent_path());
        // The files are written by hand: a finished file and a stray partial, and removal has to
        // take both.
        std::ofstream(finished()) << "whole";
        std::ofstream(partial()) << "stray";
        EXPECT_EQ(downloads.remove(*row), Deletion::RemovedFiles);
        EXPECT_FALSE(std::filesystem::exists(finished()));
        EXPECT_FALSE(std::filesystem::exists(partial()));
        EXPECT_TRUE(downloads.rows().empty());
    }
    {
        SCOPED_TRACE("a file that cannot be removed");
        auto row = queueLarge(DownloadStatus::Finished);
        // A directory with something inside it at the finished file's path cannot be removed as a
        // file, so the removal fails and the row and its record both stay.
        std::filesystem::create_directories(finished() / "inside");
        EXPECT_EQ(downloads.remove(*row), Deletion::Failed);
        EXPECT_EQ(downloads.rows().size(), 1u);
        EXPECT_EQ(stored().status, DownloadStatus::Finished);
        // Once the directory is gone there is nothing left on disk, so the second removal
        // succeeds.
        std::filesystem::remove_all(finished());
        EXPECT_EQ(downloads.remove(*row), Deletion::NothingOnDisk);
        EXPECT_TRUE(downloads.rows().empty());
    }
    {
        SCOPED_TRACE("the database keeps the row");
        auto row = queueLarge();
        downloadSome(*row);
        sqlite3* db = LocalDatabase::shared();
        // The TEMP trigger lives only on this connection and aborts any DELETE on QLVideoDownload,
        // so the database refuses to drop the record.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TEMP TRIGGER keep BEFORE DELETE ON QLVideoDownload "
                                   "BEGIN SELECT RAISE(ABORT, 'kept'); END",
                               nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(downloads.remove(*row), Deletion::Failed);
        EXPECT_EQ(downloads.rows().size(), 1u);
        EXPECT_EQ(dao.downloadsOfVideo(kLargeUid, kLargeVid).size(), 1u);
        // A failed removal leaves the download running.
        EXPECT_TRUE(row->download().isRunning()) << "the download goes on";
        sqlite3_exec(db, "DROP TRIGGER keep", nullptr, nullptr, nullptr);
        // The download had started again from nothing: whether a byte is on disk yet is a race.
        EXPECT_NE(downloads.remove(*row), Deletion::Failed);
        EXPECT_TRUE(downloads.rows().empty());
    }
}

TEST_F(LessonDownloadsTest, LogoutPausesEveryDownloadAndKeepsItsFiles) {
    dao.addDownload("DLTESTUSER000001", "DLTESTVIDEO00001", "5301", DownloadStatus::Downloading, "第一讲", "10001");
    dao.addDownload(kLargeUid, kLargeVid, "5301", DownloadStatus::Downloading, "第十二讲：申论大作文", "10001");
    // The small lesson finishes at once; the large one is slowed down mid-file.
    qltest::controlPost(service.config().hosts.main, "/control/faults",
                        {{"host", "video"}, {"path", "/file/LARGEFILEUSER001/"}, {"slowBytesPerSec", 2 * 1024 * 1024}});
    Account::restoreDownloads();
    auto& downloads = LessonDownloads::shared();
    ASSERT_EQ(downloads.rows().size(), 2u);
    // The order of the restored rows is not assumed; the large row is picked by its video id.
    auto large = downloads.rows()[1]->record().vid == kLargeVid ? downloads.rows()[1] : downloads.rows()[0];
    loop.runUntil([&] { return large->currentSize() > 0.01f && std::filesystem::exists(finished("DLTESTVIDEO00001")); }, 15s);
    ASSERT_GT(large->currentSize(), 0.01f);

    // Logout drops every row and stops each engine.
    Account::logout();
    EXPECT_TRUE(downloads.rows().empty());
    EXPECT_FALSE(large->download().isRunning());
    const auto kept = std::filesystem::file_size(partial());
    EXPECT_GT(kept, 0u);
    loop.runUntil([] { return false; }, 300ms);
    EXPECT_EQ(std::filesystem::file_size(partial()), kept) << "nothing is written after the logout";
    EXPECT_TRUE(std::filesystem::exists(finished("DLTESTVIDEO00001")));
    // The record is stored as Queued, not Paused, so the next restore starts it again.
    EXPECT_EQ(stored().status, DownloadStatus::Queued) << "it resumes at the next login";

    // Logging in again picks the download up where it stopped.
    auto& prefs = Preferences::standard();
    prefs.setObject("userid", "kaoshi2026");
    prefs.setObject("True_userid", "5301");
    // Logging in is done by hand here, by setting the same preferences as SetUp and then
    // restoring.
    Account::restoreDownloads();
    ASSERT_EQ(downloads.rows().size(), 2u);
    auto again = downloads.rows()[1]->record().vid == kLargeVid ? downloads.rows()[1] : downloads.rows()[0];
    loop.runUntil([&] { return again->currentSize() > 0; }, 10s);
    // kept / 157286400 is the share of the 150 MiB that was on disk at logout; the resumed row
    // starts from at least that share. The 0.001 allows for float rounding.
    EXPECT_GE(again->currentSize() + 0.001f, static_cast<float>(kept) / 157286400.0f);
}

TEST_F(LessonDownloadsTest, ARowThatCannotRunSaysWhyComesBackByItselfAndNeverStoresSizesItDoesNotKnow) {
    // 80 % of the lesson was downloaded in an earlier run.
    dao.addDownload(kLargeUid, kLargeVid, "5301", DownloadStatus::Paused, "第十二讲：申论大作文", "10001");
    // 120.00 of 150.00 MB is 80 %, the progress the failed row still shows below.
    dao.updateDownloadRow(kLargeUid, kLargeVid, "5301", DownloadStatus::Paused, "120.00", "150.00");
    auto row = LessonDownloads::shared().adopt(stored());
    auto storedSizes = [&] { return stored().currentsize + "/" + stored().filetotalsize; };
    {
        SCOPED_TRACE("start and pause before the first report");
        row->startButtonPressed();
        EXPECT_EQ(stored().status, DownloadStatus::Queued);
        row->pauseButtonPressed();
        EXPECT_EQ(stored().status, DownloadStatus::Paused);
        // The row got no report before the pause, so the stored sizes are left as they were.
        EXPECT_EQ(storedSizes(), "120.00/150.00");
    }
    {
        SCOPED_TRACE("the WiFi rule at the answer's first report");
        // On 3g the answer's first report trips the WiFi rule, and the sizes stored earlier are
        // not overwritten.
        useNetwork("3g");
        row->startButtonPressed();
        loop.runUntil([&] { return row->waitingForWifi(); }, 10s);
        ASSERT_TRUE(row->waitingForWifi());
        EXPECT_EQ(storedSizes(), "120.00/150.00");
        row->pauseButtonPressed();
        useNetwork("wifi");
        NetworkType::current();  // as the status bar's next reading: the row hears of WiFi
    }
    {
        SCOPED_TRACE("no service");
        // The static retry delays are shortened so that the failure and the recovery both fit in
        // the 10 s waits.
        DownloadRow::setRetryDelays({100ms, 400ms});
        service.stop();
        row->startButtonPressed();
        // With the service stopped, the row ends up Failed once its tries fail.
        loop.runUntil([&] { return row->state() == DownloadStatus::Failed; }, 10s);
        EXPECT_FALSE(row->download().isRunning());
        EXPECT_EQ(row->failure(), DownloadFailure::Network);
        EXPECT_EQ(row->look().statusText, "下载失败");
        EXPECT_EQ(row->look().reasonText, "网络连接失败");
        EXPECT_TRUE(row->look().startShown) << "the retry button";
        EXPECT_FALSE(row->look().pauseShown);
        // The failed row keeps showing the 80 % from the stored sizes.
        EXPECT_EQ(row->look().progressText, "80％");
        EXPECT_EQ(stored().status, DownloadStatus::Failed);
        EXPECT_EQ(stored().failure, DownloadFailure::Network);
        EXPECT_EQ(storedSizes(), "120.00/150.00");
        EXPECT_EQ(LessonDownloads::shared().state({kLargeUid, kLargeVid}), LessonDownloads::State::Failed);
    }
    {
        SCOPED_TRACE("the service back");
        ASSERT_TRUE(service.restart());
        // Nobody presses a button here: the row's own retry brings it back once the service is up
        // again.
        loop.runUntil([&] { return row->state() == DownloadStatus::Downloading; }, 10s);
        EXPECT_EQ(row->state(), DownloadStatus::Downloading);
        // The row is running, yet its stored status is Queued.
        EXPECT_EQ(stored().status, DownloadStatus::Queued);
        EXPECT_EQ(row->look().statusText, "下载中");
        EXPECT_TRUE(row->look().reasonText.empty());
    }
}

TEST_F(LessonDownloadsTest, NetworkAndServerFailuresAreTriedAgainUntilTheLessonIsThere) {
    struct Case {
        const char* what;
        nlohmann::json fault;
        DownloadFailure failure;
    };
    // Delays of 50 ms and then 200 ms let four or more tries happen well within the 10 s wait.
    DownloadRow::setRetryDelays({50ms, 200ms});
    const VideoIds small{"DLTESTUSER000001", "DLTESTVIDEO00001"};
    for (const auto& c : {Case{"server error", {{"status500", true}}, DownloadFailure::Server},
                          Case{"connection cut before the body", {{"cutAfterBytes", 0}}, DownloadFailure::Network}}) {
        SCOPED_TRACE(c.what);
        auto fault = c.fault;
        // Each case's fault is aimed at the video host.
        fault["host"] = "video";
        qltest::controlPost(service.config().hosts.main, "/control/faults", fault);
        ASSERT_EQ(LessonDownloads::shared().add(small, "第一讲", "10001"), LessonDownloads::AddResult::Added);
        auto row = LessonDownloads::shared().rows().back();
        loop.runUntil([&] { return row->state() == DownloadStatus::Failed; }, 10s);
        EXPECT_EQ(row->failure(), c.failure);
        // It is asked for again by itself, however often it fails.
        auto tries = [&] { return qltest::controlGet(service.config().hosts.main, "/control/faults")["faults"][0].value("matched", 0); };
        loop.runUntil([&] { return tries() >= 4; }, 10s);
        EXPECT_GE(tries(), 4);
        EXPECT_EQ(row->state(), DownloadStatus::Failed);
        // Resetting clears the fault, so the next retry gets the lesson and finishes it.
        qltest::controlPost(service.config().hosts.main, "/control/reset", {});
        loop.runUntil([&] { return row->state() == DownloadStatus::Finished; }, 10s);
        EXPECT_EQ(row->state(), DownloadStatus::Finished);
        // Removing the finished row lets the next case add the same lesson afresh.
        EXPECT_EQ(LessonDownloads::shared().remove(*row), LessonDownloads::Deletion::RemovedFiles);
    }
    {
        SCOPED_TRACE("the network type changes while the next try is far off");
        // With hour-long delays, only the change of network type below can bring the row back
        // within the test.
        DownloadRow::setRetryDelays({1h, 1h});
        qltest::controlPost(service.config().hosts.main, "/control/faults", {{"host", "video"}, {"status500", true}});
        ASSERT_EQ(LessonDownloads::shared().add(small, "第一讲", "10001"), LessonDownloads::AddResult::Added);
        auto row = LessonDownloads::shared().rows().back();
        loop.runUntil([&] { return row->state() == DownloadStatus::Failed; }, 10s);
        qltest::controlPost(service.config().hosts.main, "/control/reset", {});
        // 200 ms later the row is still Failed: clearing the fault alone does not wake it.
        loop.runUntil([] { return false; }, 200ms);
        EXPECT_EQ(row->state(), DownloadStatus::Failed);
        useNetwork("none");
        // Each network type is read through NetworkType::current(), the reading at which the row
        // hears of the change.
        NetworkType::current();
        useNetwork("wifi");
        NetworkType::current();
        loop.runUntil([&] { return row->state() == DownloadStatus::Finished; }, 10s);
        EXPECT_EQ(row->state(), DownloadStatus::Finished);
    }
}

TEST_F(LessonDownloadsTest, ALessonTheHostDoesNotHaveFailsForGoodAndLeavesNoFile) {
    // With 20 ms delays, any retry would show up within the 200 ms wait below.
    DownloadRow::setRetryDelays({20ms, 20ms});
    const char* uid = "UIDMISSING000001";
    const char* vid = "VIDMISSING000001";
    // Bytes of it from before the host lost it.
    std::filesystem::create_directories(partial(vid).parent_path());
    std::ofstream(partial(vid)) << "half";
    ASSERT_EQ(LessonDownloads::shared().add({uid, vid}, "没有的一讲", "10001"), LessonDownloads::AddResult::Added);
    auto row = LessonDownloads::shared().rows().at(0);
    loop.runUntil([&] { return row->state() == DownloadStatus::Failed; }, 10s);
    EXPECT_EQ(row->failure(), DownloadFailure::Missing);
    EXPECT_EQ(row->look().statusText, "下载失败");
    EXPECT_EQ(row->look().reasonText, "课程文件不存在");
    // The Missing failure deletes the partial file and its ".validator" file alike.
    EXPECT_FALSE(std::filesystem::exists(partial(vid)));
    EXPECT_FALSE(std::filesystem::exists(partial(vid).string() + ".validator"));
    EXPECT_EQ(dao.downloadsOfVideo(uid, vid).at(0).failure, DownloadFailure::Missing);

    // Not asked for again: not after a while, not when the manager opens, not at the next login.
    loop.runUntil([] { return false; }, 200ms);
    LessonDownloads::shared().resumeDownloading();
    EXPECT_FALSE(row->download().isRunning());
    // Restore makes a new row from the stored record, which keeps the Missing failure and does not
    // run.
    LessonDownloads::shared().restore();
    ASSERT_EQ(LessonDownloads::shared().rows().size(), 1u);
    row = LessonDownloads::shared().rows().at(0);
    EXPECT_FALSE(row->download().isRunning());
    EXPECT_EQ(row->look().reasonText, "课程文件不存在");
    // Only the user's retry asks again.
    row->startButtonPressed();
    EXPECT_TRUE(row->download().isRunning());
    loop.runUntil([&] { return row->state() == DownloadStatus::Failed; }, 10s);
    EXPECT_EQ(row->failure(), DownloadFailure::Missing);
    EXPECT_FALSE(std::filesystem::exists(partial(vid)));
}

TEST(DownloadRetryDelays, DoubleFromTwoSecondsUpToFiveMinutes) {
    using std::chrono::milliseconds;
    // The delay doubles from 2 s with each failure and stops at 300 s: 8 failures give 2^8 = 256
    // s, and 9 would give 512 s but are held to 300 s.
    for (const auto& [failures, seconds] : std::vector<std::pair<int, int>>{{1, 2}, {2, 4}, {3, 8}, {8, 256}, {9, 300}, {40, 300}})
        EXPECT_EQ(DownloadRow::retryDelay(failures), milliseconds(seconds * 1000)) << failures;
}

TEST(DownloadSpaceTexts, Boundaries) {
    // 1073741824 bytes is exactly 1 GiB, which is still shown in MB; one byte more switches to
    // whole GB, and 5 GiB + 7 bytes shows as "5 GB". Total space always shows two decimals.
    EXPECT_EQ(freeSpaceText(1073741824ull), "1024 MB");
    EXPECT_EQ(freeSpaceText(1073741825ull), "1 GB");
    EXPECT_EQ(freeSpaceText(5ull * 1073741824ull + 7), "5 GB");
    EXPECT_EQ(totalSpaceText(64ull * 1073741824ull), "64.00 GB");
}

