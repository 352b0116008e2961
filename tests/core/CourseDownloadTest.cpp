// Whole-course downloads and automatic pre-downloading against the real service, engine and
// database: the space rule, the sizes asked of the video host, what is queued and marked
// automatic, what the offline space limit removes (and never removes), and the marks surviving
// a restart.

#include "ServiceControl.h"
#include "TestSupport.h"
#include "courses/CourseLessons.h"
#include "courses/LessonPlayback.h"
#include "courses/LessonVideo.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "download/CourseDownload.h"
#include "download/LessonDownloads.h"
#include "download/LessonSizes.h"
#include "download/PreDownloads.h"
#include "platform/DiskSpace.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// Stored as True_userid in SetUp; listings, play records and pre-downloads are asked for under
// this user.
constexpr int kUser = 20261;
constexpr int kCourse = 10001;  // 12 lessons, over two pages
constexpr std::uint64_t kMB = 1024 * 1024;

// A disk with as much free space as the test says.
class PosedDisk : public DiskSpace::Source {
public:
    // Reports freeBytes free out of twice that in total, for any path asked about.
    std::optional<DiskSpace::Space> of(const std::filesystem::path&) override {
        return DiskSpace::Space{freeBytes, freeBytes * 2};
    }
    std::uint64_t freeBytes = 0;
};

class CourseDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ok());
        AppConfig config = service.config();
        config.network = "wifi";
        AppConfig::setCurrent(config);
        // Callbacks are posted to the main queue and run on this loop, so every wait below goes
        // through loop.runUntil.
        MainQueue::setMain(&loop);
        LocalDatabase::closeSharedDatabase();
        paths::prepare();
        auto& prefs = Preferences::standard();
        prefs.setObject("userid", "kaoshi2026");
        prefs.setObject("True_userid", std::to_string(kUser));
        // Free space is large enough that no step fails on space unless it lowers freeBytes
        // itself.
        disk.freeBytes = 100000 * kMB;
        DiskSpace::setSource(&disk);
        // Queued lessons start: slowed to a trickle, nothing much is fetched meanwhile.
        qltest::controlPost(service.config().hosts.main, "/control/faults",
                            {{"host", "video"}, {"slowBytesPerSec", 1024}});
    }
    void TearDown() override {
        // The disk source and the shared download list are global and outlive one test, so both
        // are cleared here.
        DiskSpace::setSource(nullptr);
        LessonDownloads::shared().dropAll();
        qltest::disconnectClient();
    }
    std::vector<CourseLesson> lessons() {
        std::optional<CourseLessons::Result> result;
        // The callback stores the result, and the loop runs until it arrives or ten seconds pass.
        // A failed or missing listing returns an empty list after the expectation fails.
        CourseLessons listing(kUser, kCourse, [&](const CourseLessons::Result& r) { result = r; });
        loop.runUntil([&] { return result.has_value(); }, 10s);
        EXPECT_TRUE(result && !result->failed);
        return result ? result->lessons : std::vector<CourseLesson>{};
    }
    std::uint64_t sizeOnHost(const CourseLesson& lesson) {
        // The control endpoint reports the stored file's size, which the sizing requests and the
        // limit arithmetic must match.
        const auto ids = *videoIdsOfLesson(lesson);
        auto answer = qltest::controlGet(service.config().hosts.main,
                                         "/control/sha256?path=/file/" + ids.uid + "/" + ids.vid + ".mp4");
        return answer.at("size").get<std::uint64_t>();
    }
    PreDownloads::Outcome play(std::int32_t lessonId) {
        std::optional<PreDownloads::Outcome> outcome;
        // The outcome counts what was queued, already there, over the limit or removed for the
        // lessons after the one playing.
        PreDownloads::shared().lessonPlaying(kUser, kCourse, lessonId, "国考笔试系统班",
                                             [&](const PreDownloads::Outcome& o) { outcome = o; });
        loop.runUntil([&] { return outcome.has_value(); }, 10s);
        EXPECT_TRUE(outcome.has_value());
        // A default outcome if none arrived, so the caller's checks fail instead of the test
        // throwing.
        return outcome.value_or(PreDownloads::Outcome{});
    }
    LessonDownloads::State stateOf(const CourseLesson& lesson) {
        return LessonDownloads::shared().state(*videoIdsOfLesson(lesson));
    }
    std::shared_ptr<DownloadRow> rowOf(const CourseLesson& lesson) {
        // Rows are matched by video id alone.
        for (auto& row : LessonDownloads::shared().rows())
            if (row->record().vid == videoIdsOfLesson(lesson)->vid) return row;
        return nullptr;
    }
    void studied(const CourseLesson& lesson) {
        PlayRecord record;
        record.currentPlayID = lesson.lessionsid;
        // A finished play record marks the lesson as studied, and only such automatic downloads
        // may be removed by the space limit.
        record.isPlayFinished = 1;
        ASSERT_TRUE(LessonPlayRecords::shared().addPlayRecord(record));
    }

    qltest::ServiceProcess service;
    RunLoop loop;
    PosedDisk disk;
};

}  // namespace

TEST(CourseDownloadRules, SpaceRuleAndLimitRule) {
    // weigh asks for the lessons plus kReserveBytes. With 1000 MB of lessons, 1000 MB plus the
    // reserve fits, and one byte less misses by 1. With no lessons and 5 MB free, it still misses
    // the reserve minus 5 MB.
    const std::uint64_t reserve = CourseDownload::kReserveBytes;
    struct SpaceCase {
        std::uint64_t lessons;
        // nullopt stands for free space that could not be read.
        std::optional<std::uint64_t> free;
        bool fits;
        std::uint64_t missing;
    } spaceCases[] = {
        {1000 * kMB, 2000 * kMB, true, 0},
        {1000 * kMB, 1000 * kMB + reserve, true, 0},           // exactly the lessons and the reserve
        {1000 * kMB, 1000 * kMB + reserve - 1, false, 1},      // one byte short
        {1000 * kMB, 0, false, 1000 * kMB + reserve},
        {1000 * kMB, std::nullopt, false, 1000 * kMB + reserve},  // space unknown: not started blind
        {0, 5 * kMB, false, reserve - 5 * kMB},
    };
    for (const auto& c : spaceCases) {
        const auto space = CourseDownload::weigh(c.lessons, c.free);
        EXPECT_EQ(space.fits, c.fits) << c.lessons << " in " << c.free.value_or(0);
        EXPECT_EQ(space.missingBytes, c.missing) << c.lessons << " in " << c.free.value_or(0);
    }

    using Held = PreDownloads::Held;
    // Each held entry pairs a size with whether it was studied. makeRoom returns the indexes to
    // remove, or nullopt when studied entries cannot free enough room. In the second case, 600
    // held plus 200 incoming is 300 over 500. Indexes 1 and 2 free 400, and index 3 stays because
    // those two already suffice.
    struct LimitCase {
        const char* what;
        std::vector<Held> held;
        std::uint64_t incoming, limit;
        std::optional<std::vector<size_t>> going;
    } limitCases[] = {
        {"within the limit: nothing goes", {{300, true}}, 200, 500, std::vector<size_t>{}},
        {"studied ones go oldest first, only as many as needed",
         {{100, false}, {200, true}, {200, true}, {100, true}}, 200, 500, std::vector<size_t>{1, 2}},
        {"several go when one is not enough", {{200, true}, {100, true}, {150, false}}, 350, 500, std::vector<size_t>{0, 1}},
        {"ones not studied are never removed", {{300, false}, {150, false}}, 100, 500, std::nullopt},
        {"larger than the limit by itself", {}, 600, 500, std::nullopt},
    };
    for (const auto& c : limitCases) EXPECT_EQ(PreDownloads::makeRoom(c.held, c.incoming, c.limit), c.going) << c.what;
}

TEST_F(CourseDownloadTest, WholeCourseIsSizedFromTheHostAndQueuedOnlyWhenItFits) {
    const auto all = lessons();
    ASSERT_EQ(all.size(), 12u);
    std::uint64_t expected = 0;
    // The expected total is summed from the sizes stored on the host, not from anything the
    // listing says.
    for (const auto& lesson : all) expected += sizeOnHost(lesson);

    // At most four HEAD requests at once, each answered with the file's length.
    std::vector<VideoIds> ids;
    for (const auto& lesson : all) ids.push_back(*videoIdsOfLesson(lesson));
    std::optional<LessonSizes::Result> sizes;
    // mostInFlight records the peak number of requests at once, which with twelve lessons reaches
    // the kParallel cap.
    LessonSizes sizing(ids, [&](const LessonSizes::Result& r) { sizes = r; });
    loop.runUntil([&] { return sizes.has_value(); }, 10s);
    ASSERT_TRUE(sizes && sizes->complete());
    EXPECT_EQ(sizes->total(), expected);
    EXPECT_EQ(sizing.mostInFlight(), LessonSizes::kParallel);

    // One lesson already downloading by hand is not counted again.
    ASSERT_EQ(LessonDownloads::shared().add(ids[0], "开班导学", std::to_string(kCourse)), LessonDownloads::AddResult::Added);
    // With lesson 1 queued by hand, a whole-course download weighs only the other eleven.
    const std::uint64_t rest = expected - sizeOnHost(all[0]);

    // Sets the posed free space, builds a new CourseDownload and waits until it has left the
    // listing and sizing stages.
    auto check = [&](std::uint64_t freeBytes) {
        disk.freeBytes = freeBytes;
        auto download = std::make_unique<CourseDownload>(kUser, kCourse, "国考笔试系统班", [] {});
        loop.runUntil([&] { return download->stage() != CourseDownload::Stage::Listing &&
                                   download->stage() != CourseDownload::Stage::Sizing; }, 10s);
        return download;
    };
    {
        // Too little space: says what is missing and queues nothing.
        auto download = check(rest);
        ASSERT_EQ(download->stage(), CourseDownload::Stage::Ready);
        EXPECT_EQ(download->lessonCount(), 11);
        EXPECT_EQ(download->totalBytes(), rest);
        EXPECT_FALSE(download->space().fits);
        // Free space equal to the eleven lessons falls short by exactly the reserve, which the
        // message shows as 0.01 GB.
        EXPECT_EQ(download->space().missingBytes, CourseDownload::kReserveBytes);
        EXPECT_EQ(download->shortfall(), "存储空间不足，还差 0.01 GB，请删除部分视频后再下载");
        EXPECT_EQ(download->queueAll(), 0);
        EXPECT_EQ(LessonDownloads::shared().count(), 1);
    }
    {
        auto download = check(rest + 100 * kMB);
        ASSERT_EQ(download->stage(), CourseDownload::Stage::Ready);
        EXPECT_EQ(download->question(), "下载全部 11 课（共 " + gigabytesText(rest) + "）？");
        // With 100 MB to spare, all eleven are queued. That makes twelve rows under one course,
        // none of them automatic.
        EXPECT_EQ(download->queueAll(), 11);
        EXPECT_EQ(LessonDownloads::shared().count(), 12);
        const auto courses = LessonDownloads::shared().courses();
        ASSERT_EQ(courses.size(), 1u);
        EXPECT_EQ(courses[0].title, "国考笔试系统班");
        EXPECT_EQ(courses[0].indexes.size(), 12u);
        for (const auto& row : LessonDownloads::shared().rows()) EXPECT_FALSE(row->isAutomatic());
    }
    // A third check finds every lesson already queued and stops at AllThere.
    EXPECT_EQ(check(rest + 100 * kMB)->stage(), CourseDownload::Stage::AllThere);

    // A host that does not answer: a failure, never a total of what happened to come.
    qltest::controlPost(service.config().hosts.main, "/control/faults", {{"host", "main"}, {"status500", true}});
    // The rows are dropped so that the check cannot stop at AllThere before it reaches the failing
    // host.
    LessonDownloads::shared().dropAll();
    EXPECT_EQ(check(rest + 100 * kMB)->stage(), CourseDownload::Stage::Failed);
}

TEST_F(CourseDownloadTest, PlayingQueuesTheNextTwoAutomaticallyWithinTheLimitAndTheMarksSurviveARestart) {
    const auto all = lessons();
    ASSERT_EQ(all.size(), 12u);
    // Lesson 3 is the user's own download.
    ASSERT_EQ(LessonDownloads::shared().add(*videoIdsOfLesson(all[2]), "片段阅读", std::to_string(kCourse)),
              LessonDownloads::AddResult::Added);

    // Playing lesson 1 looks at the next two lessons: lesson 2 is queued automatically and lesson
    // 3 counts as already there.
    auto outcome = play(all[0].lessionsid);
    EXPECT_EQ(outcome.queued, 1);        // lesson 2
    EXPECT_EQ(outcome.alreadyThere, 1);  // lesson 3, the user's
    ASSERT_TRUE(rowOf(all[1]));
    EXPECT_TRUE(rowOf(all[1])->isAutomatic());
    EXPECT_FALSE(rowOf(all[2])->isAutomatic());

    // Automatic rows wait for WiFi whatever the WiFi switch says, without an alert.
    Preferences::standard().setObject("wifi", "ONLYWIFIISOFF");
    {
        AppConfig config = service.config();
        config.network = "3g";
        AppConfig::setCurrent(config);
        // The network is set to 3g both in the config and in the download list before the row
        // starts again, so start sees a network other than WiFi.
        LessonDownloads::shared().networkChanged("3g");
        auto row = rowOf(all[1]);
        row->pause();
        bool alerted = false;
        row->onAlert = [&](const DownloadAlert&) { alerted = true; };
        row->start();
        EXPECT_TRUE(row->waitingForWifi());
        EXPECT_FALSE(row->download().isRunning());
        // A progress report while waiting must not raise an alert either.
        row->progressChanged(0.1f);
        EXPECT_FALSE(alerted);
        row->onAlert = nullptr;
        config.network = "wifi";
        AppConfig::setCurrent(config);
    }

    // The marks are stored: after a restart the rows are automatic still.
    LessonDownloads::shared().dropAll();
    LocalDatabase::closeSharedDatabase();
    LessonDownloads::shared().restore();
    // Only lesson 2 is automatic; lesson 3 is the user's own download.
    ASSERT_EQ(LessonDownloads::shared().automaticDownloads().size(), 1u);
    EXPECT_TRUE(rowOf(all[1])->isAutomatic());

    // A limit that holds lesson 2 and lesson 4, not lesson 5 too.
    const std::uint64_t s2 = sizeOnHost(all[1]), s4 = sizeOnHost(all[3]), s5 = sizeOnHost(all[4]);
    // The limit is one byte short of lessons 2, 4 and 5 together. Once lesson 4 is queued, lesson
    // 5 needs room that only a studied automatic download could free.
    PreDownloads::shared().setLimitOverride(s2 + s4 + s5 - 1);
    outcome = play(all[2].lessionsid);  // lessons 4 and 5
    EXPECT_EQ(outcome.queued, 1);
    EXPECT_EQ(outcome.overLimit, 1) << "nothing studied to the end may go yet";
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_EQ(stateOf(all[4]), LessonDownloads::State::None);

    // Studied to the end, the oldest automatic lesson makes room; the user's own never goes. That
    // it was studied is kept with the mark: the play records go at the next start.
    studied(all[1]);
    studied(all[2]);
    // The notification makes pre-downloading record which automatic downloads were studied, before
    // the play records themselves are removed.
    NotificationCenter::defaultCenter().post(LessonPlayback::kPlayedNotification);
    LessonPlayRecords::shared().removeAll();
    std::optional<PreDownloads::Outcome> later;
    // Queuing lesson 5 directly, the limit now removes lesson 2, the oldest studied automatic
    // download.
    PreDownloads::shared().queue({{*videoIdsOfLesson(all[4]), "图形推理", std::to_string(kCourse), all[4].lessionsid}},
                                 [&](const PreDownloads::Outcome& o) { later = o; });
    loop.runUntil([&] { return later.has_value(); }, 10s);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->queued, 1);
    EXPECT_EQ(later->removed, 1);
    EXPECT_EQ(stateOf(all[1]), LessonDownloads::State::None) << "studied, the oldest automatic one went";
    EXPECT_NE(stateOf(all[2]), LessonDownloads::State::None) << "the user's own download stays";
    EXPECT_NE(stateOf(all[3]), LessonDownloads::State::None) << "not studied yet, it stays";
    EXPECT_TRUE(rowOf(all[4])->isAutomatic());
    PreDownloads::shared().setLimitOverride(std::nullopt);

    // Turned off: playing queues nothing.
    PreDownloads::setEnabled(false);
    EXPECT_EQ(play(all[5].lessionsid).queued, 0);
    PreDownloads::setEnabled(true);

    // Queuing an automatic lesson by hand makes it the user's own.
    auto automatic = LessonDownloads::shared().automaticDownloads();
    ASSERT_FALSE(automatic.empty());
    const auto& record = automatic.front().row->record();
    // Adding an automatic lesson by hand reports AlreadyQueued but clears its automatic mark, so
    // the automatic list shrinks by one.
    EXPECT_EQ(LessonDownloads::shared().add({record.uid, record.vid}, record.title, record.classid),
              LessonDownloads::AddResult::AlreadyQueued);
    EXPECT_FALSE(automatic.front().row->isAutomatic());
    EXPECT_EQ(LessonDownloads::shared().automaticDownloads().size(), automatic.size() - 1);
}
