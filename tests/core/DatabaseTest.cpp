/*
 * Exercises LocalDatabase and the stores built on it against a database copy placed in a fresh
 * temporary data folder for each test. The tests cover the first open from the bundled resource,
 * folder and file permissions, setting aside and renewing a broken copy, the clean-close note, and
 * open failures that must leave the file alone. They also cover the rules of the play-record,
 * download and catalogue tables. The fixture points AppConfig and the preferences at the temporary
 * folder, and afterwards resets the shared connection, resource path, preferences and config,
 * because all of these are process-wide. Where behaviour depends on bytes on disk, tests read the
 * file at LocalDatabase::databasePath directly.
 */
#include "TestSupport.h"
#include "database/LocalDatabase.h"
#include "database/LessonStore.h"
#include "database/LessonPlayRecords.h"
#include "database/CourseStudyRecords.h"
#include "database/Transaction.h"
#include "platform/AppConfig.h"
#include "platform/FileUtil.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ql;
namespace fs = std::filesystem;

namespace {

class Database : public ::testing::Test {
protected:
    // The connection is closed before the config changes so the next shared() opens the copy in
    // this test's folder rather than reusing one from an earlier test.
    void SetUp() override {
        LocalDatabase::closeSharedDatabase();
        AppConfig config;
        config.dataDir = dir.path().string();
        AppConfig::setCurrent(config);
        Preferences::standard().open(paths::documents() / "preferences.json");
    }
    // Undoes every process-wide change the tests make, including a resource path redirected to a
    // missing file, so one test's setup does not reach the next.
    void TearDown() override {
        LocalDatabase::closeSharedDatabase();
        LocalDatabase::setResourcePath({});
        Preferences::standard().clear();
        AppConfig::setCurrent({});
    }

    qltest::TempDir dir;
    LessonStore dao;
};

// The copies kept aside in Documents ("<name>.corrupt-<time>" and its "-wal"), read and removed.
std::vector<std::pair<std::string, std::string>> takeAsideCopies() {
    // Each kept file is tagged "wal" or "database" by its suffix and then sorted, so "database"
    // precedes "wal" whatever the directory order. Removing the files lets the next case start
    // with none.
    std::vector<std::pair<std::string, std::string>> copies;
    const std::string prefix = std::string(LocalDatabase::kDatabaseName) + ".corrupt-";
    for (const auto& entry : fs::directory_iterator(paths::documents())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        copies.emplace_back(name.ends_with("-wal") ? "wal" : "database", *readWholeFile(entry.path()));
        fs::remove(entry.path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

PlayRecord lessonRecord(int id, double time) {
    PlayRecord r;
    r.currentPlayID = id;
    r.currentTime = time;
    return r;
}

}  // namespace

TEST_F(Database, FirstOpenCopiesTheResourceAndKeepsTheCopyAfterwards) {
    const fs::path copy = LocalDatabase::databasePath();
    ASSERT_FALSE(fs::exists(copy));
    // The first shared() creates the copy from the resource, and the catalogue read right after
    // shows the copy holds data.
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_FALSE(dao.categories().empty());
    EXPECT_EQ(LocalDatabase::shared(), LocalDatabase::shared());  // one handle

    // A healthy copy is opened as it is on the next start: the user's rows survive.
    ASSERT_TRUE(dao.addDownload("u1", "v1", "5", DownloadStatus::Queued, "第一讲", "10001"));
    // After the close, downloadsOfVideo opens the existing copy again rather than copying the
    // resource over it.
    LocalDatabase::closeSharedDatabase();
    EXPECT_EQ(dao.downloadsOfVideo("u1", "v1").size(), 1u);

    // Without the resource and without a copy there is no database, and no empty one is made up.
    LocalDatabase::closeSharedDatabase();
    fs::remove(copy);
    // The resource is pointed at a missing path and the copy is removed, so every open has nothing
    // to start from.
    LocalDatabase::setResourcePath(dir.path() / "nowhere");
    EXPECT_EQ(LocalDatabase::shared(), nullptr);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(dao.categories().empty());
    // With no database, a write reports failure instead of succeeding silently.
    EXPECT_FALSE(dao.addDownload("u1", "v1", "5", DownloadStatus::Queued, "第一讲", "10001"));
}

// Clearing the umask means new files would otherwise get every permission their creation asks for,
// so the 0700 and 0600 results show the code sets the modes itself.
TEST_F(Database, TheDataFolderIsTheUsersAloneWhateverTheUmask) {
    // The login (in the preferences), the sharing tokens and the user's database live here.
    const mode_t before = ::umask(0);
    paths::prepare();
    Preferences::standard().setObject("username", "qinglan123");
    ASSERT_TRUE(Preferences::standard().synchronize());
    ASSERT_TRUE(dao.addDownload("u1", "v1", "5", DownloadStatus::Queued, "第一讲", "10001"));
    ::umask(before);
    auto mode = [](const fs::path& path) {
        struct stat st {};
        // A failed stat yields 01000, which lies outside the 0777 range of any masked mode, so a
        // missing path fails the check instead of passing.
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000u;
    };
    for (const fs::path& folder : {paths::home(), paths::documents(), paths::home() / "Library", paths::caches()})
        EXPECT_EQ(mode(folder), 0700u) << folder;
    for (const fs::path& file : {paths::documents() / "preferences.json", LocalDatabase::databasePath(),
                                 fs::path(LocalDatabase::databasePath().string() + "-wal")})
        EXPECT_EQ(mode(file), 0600u) << file;

    // A folder left open by an earlier version is closed at the next start.
    ASSERT_EQ(::chmod(paths::home().c_str(), 0755), 0);
    // prepare() tightens the modes of folders that already exist, not only of those it creates.
    paths::prepare();
    EXPECT_EQ(mode(paths::home()), 0700u);
}

TEST_F(Database, BrokenCopyIsKeptAsideAndRenewedForTheNextCall) {
    const fs::path copy = LocalDatabase::databasePath();
    const fs::path wal = copy.string() + "-wal";
    struct Case {
        const char* name;
        std::string content;
        bool logKept;  // SQLite itself drops the log of an empty file
    };
    // A sound SQLite file that is not ours: our database without its play and download tables.
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    // Each statement is stepped until it finishes, so both drops are applied before the close
    // folds them in.
    for (auto* sql : {"drop table QL", "drop table QLVideoDownload"}) {
        auto stmt = LocalDatabase::statementWithQuery(sql);
        ASSERT_EQ(stmt.step(), Statement::kDone);
    }
    LocalDatabase::closeSharedDatabase();  // the last connection folds the log into the file
    // The bytes of this valid but foreign SQLite file become the third case's content.
    const std::string foreign = *readWholeFile(copy);
    for (const Case& c : {Case{"garbage", std::string(4096, 'x'), true}, Case{"empty file", "", false},
                          Case{"another schema", foreign, true}}) {
        SCOPED_TRACE(c.name);
        // Closed before each write so no open connection holds the old file while it is replaced.
        LocalDatabase::closeSharedDatabase();
        ASSERT_TRUE(writeFileAtomically(copy, c.content));
        ASSERT_TRUE(writeFileAtomically(wal, std::string(8192, 'w')));  // a stale log must not be replayed either
        testing::internal::CaptureStderr();
        // The call that finds a broken copy returns null and sets it aside, and the call further
        // down gets a renewed copy.
        EXPECT_EQ(LocalDatabase::shared(), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("kept it as"), std::string::npos);
        // The stale log is gone from its place next to the database, whether or not it was kept
        // aside.
        EXPECT_FALSE(fs::exists(wal));
        // Nothing is lost: the file and its log are kept together, as they were.
        using Copies = std::vector<std::pair<std::string, std::string>>;
        Copies expected = {{"database", c.content}};
        // For the empty file only the database copy is expected, since SQLite removes the log of
        // an empty file itself.
        if (c.logKept) expected.emplace_back("wal", std::string(8192, 'w'));
        EXPECT_EQ(takeAsideCopies(), expected);
        // The renewed copy works at once: it has its catalogue and accepts writes.
        ASSERT_NE(LocalDatabase::shared(), nullptr);
        EXPECT_FALSE(dao.categories().empty());
        EXPECT_TRUE(dao.addDownload("u1", "v1", "5", DownloadStatus::Queued, "第一讲", "10001"));
    }
}

TEST_F(Database, DamagedPageThatStillOpensIsFoundAtStart) {
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    {
        // All rows are inserted in one transaction and committed once.
        Transaction t(LocalDatabase::shared());
        for (int i = 0; i < 1232; ++i) {
            char vid[32];
            std::snprintf(vid, sizeof vid, "row%04d", i);
            ASSERT_TRUE(dao.addDownload("uid", vid, "5", DownloadStatus::Queued, std::string(vid) + " 申论范文精讲", "10001"));
        }
        ASSERT_TRUE(t.commit());
    }
    // A clean close notes the file; the damage below changes it, so the next open checks it all.
    LocalDatabase::closeCleanly();
    const fs::path copy = LocalDatabase::databasePath();
    ASSERT_TRUE(fs::exists(fs::path(copy).concat(".closed")));

    // Zero the page that holds row 617: the schema still reads, the rows do not.
    std::string file = *readWholeFile(copy);
    // SQLite stores the page size big-endian at bytes 16 and 17 of the header. For example, bytes
    // 0x10 0x00 give 4096.
    const size_t pageSize = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
    const size_t at = file.find("row0617");
    ASSERT_NE(at, std::string::npos);
    // Requiring a page index above 0 keeps the first page, which holds the header and schema root,
    // intact, so the file still opens.
    ASSERT_GT(at / pageSize, 0u);
    // Zeroes the whole page containing the match. With pageSize 4096 and at = 10000, it clears
    // bytes 8192 to 12287.
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at / pageSize * pageSize), pageSize, '\0');
    ASSERT_TRUE(writeFileAtomically(copy, file));

    testing::internal::CaptureStderr();
    EXPECT_EQ(LocalDatabase::shared(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kept it as"), std::string::npos);
    auto copies = takeAsideCopies();
    ASSERT_FALSE(copies.empty());
    // The kept copy is byte-for-byte the damaged file as written, so it can still be examined.
    EXPECT_EQ(copies[0], std::make_pair(std::string("database"), file));
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    EXPECT_TRUE(dao.downloadsOfVideo("uid", "row0001").empty());  // the fresh copy
}

TEST_F(Database, ACleanCloseIsNotedForTheNextOpenOnly) {
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    ASSERT_TRUE(dao.addDownload("uid", "kept", "5", DownloadStatus::Queued, "第一讲", "10001"));
    const fs::path note = fs::path(LocalDatabase::databasePath()).concat(".closed");
    LocalDatabase::closeCleanly();
    EXPECT_TRUE(fs::exists(note));
    // The next open takes the note: a run that then ends any other way is checked at the next.
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    // The note is removed as soon as it is read, so a run that later crashes is not trusted at the
    // next open.
    EXPECT_FALSE(fs::exists(note));
    EXPECT_EQ(dao.downloadsOfVideo("uid", "kept").size(), 1u);
    LocalDatabase::closeSharedDatabase();
    // A plain closeSharedDatabase writes no note.
    EXPECT_FALSE(fs::exists(note)) << "only a clean close notes the file";
}

TEST_F(Database, PassingOpenFailureLeavesTheFileAlone) {
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    ASSERT_TRUE(dao.addDownload("uid", "kept", "5", DownloadStatus::Queued, "第一讲", "10001"));
    LocalDatabase::closeSharedDatabase();
    const fs::path copy = LocalDatabase::databasePath();
    const std::string before = *readWholeFile(copy);

    // Out of file descriptors, with none to a few left: the database file, its log or its index
    // cannot be opened. Tried in a child, whose descriptors can be used up without harm.
    for (int spare : {0, 1, 2, 3}) {
        SCOPED_TRACE(spare);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            // The soft limit is capped at 256 so the dup loop below ends quickly even where the
            // limit is high.
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
            ::setrlimit(RLIMIT_NOFILE, &limit);
            std::vector<int> taken;
            // Takes every free descriptor, then gives back spare of them. For example, spare 2
            // leaves exactly two descriptors for the open.
            for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
            for (int i = 0; i < spare && !taken.empty(); ++i, taken.pop_back()) ::close(taken.back());
            // Two calls check that a second attempt after the failure also leaves the file and its
            // siblings untouched.
            LocalDatabase::shared();
            LocalDatabase::shared();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A normal exit shows the failed opens did not crash the child.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(readWholeFile(copy), before);
        // Nothing was set aside, so the failure was not mistaken for a broken file.
        EXPECT_TRUE(takeAsideCopies().empty());
    }
    ASSERT_NE(LocalDatabase::shared(), nullptr);
    EXPECT_EQ(dao.downloadsOfVideo("uid", "kept").size(), 1u);
}

TEST_F(Database, PlayRecordListsKeepOneRecordPerKeyNewestFirst) {
    auto& lessons = LessonPlayRecords::shared();
    auto& courses = CourseStudyRecords::shared();
    lessons.removeAll();  // one list per process: start this database from a clean state
    courses.removeAll();

    ASSERT_TRUE(lessons.addPlayRecord(lessonRecord(7, 10.0)));
    ASSERT_TRUE(lessons.addPlayRecord(lessonRecord(8, 5.0)));
    // A second record for lesson 7 replaces the first and moves to the front, so two records
    // remain, not three.
    ASSERT_TRUE(lessons.addPlayRecord(lessonRecord(7, 20.0)));
    ASSERT_EQ(lessons.records().size(), 2u);
    EXPECT_EQ(lessons.records()[0].currentPlayID, 7);
    EXPECT_EQ(lessons.records()[0].currentTime, 20.0);
    EXPECT_TRUE(lessons.records()[0].isLocal);
    EXPECT_EQ(lessons.records()[1].currentPlayID, 8);
    EXPECT_TRUE(lessons.containsLesson(lessonRecord(8, 0)));
    EXPECT_EQ(lessons.recordOfLesson(7)->currentTime, 20.0);

    // Lesson records are stored under category 1. The loop checks that the stored row for 7
    // carries the newest time.
    auto rows = dao.playRecordsOfCategory(1);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.category, 1);
        if (r.currentPlayID == 7) {
            EXPECT_EQ(r.currentTime, 20.0);
        }
    }

    // Per-course records are keyed by course; the same lesson id in category 2 is another row.
    PlayRecord course = lessonRecord(7, 0);
    course.classId = 42;
    course.classLessonId = 901;
    course.classLessonTitle = "申论写作第三讲";
    course.classLastPlayTime = "2026/03/01 20:15:00:000";
    ASSERT_TRUE(courses.addPlayRecord(course));
    course.classLessonId = 902;
    // The same classId with a new lesson replaces the course record rather than adding one.
    ASSERT_TRUE(courses.addPlayRecord(course));
    ASSERT_EQ(courses.records().size(), 1u);
    EXPECT_EQ(courses.recordOfCourse(42)->classLessonId, 902);
    auto stored = dao.playRecordsOfCategory(2);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].classLessonTitle, "申论写作第三讲");
    EXPECT_EQ(stored[0].classLastPlayTime, "2026/03/01 20:15:00:000");
    // Storing the course record under category 2 left the category 1 rows unchanged.
    EXPECT_EQ(dao.playRecordsOfCategory(1).size(), 2u);

    ASSERT_TRUE(lessons.removePlayRecord(lessonRecord(8, 0)));
    EXPECT_FALSE(lessons.containsLesson(lessonRecord(8, 0)));
    EXPECT_EQ(dao.playRecordsOfCategory(1).size(), 1u);

    // A write that fails leaves the list as it was.
    LocalDatabase::closeSharedDatabase();
    fs::remove(LocalDatabase::databasePath());
    LocalDatabase::setResourcePath(dir.path() / "nowhere");
    EXPECT_FALSE(lessons.addPlayRecord(lessonRecord(9, 1.0)));
    EXPECT_FALSE(lessons.removeAll());
    // Both failed calls left the in-memory list at its one record.
    EXPECT_EQ(lessons.records().size(), 1u);

    // The resource path is restored so the clean-up writes reach a database again.
    LocalDatabase::setResourcePath({});
    lessons.removeAll();
    courses.removeAll();
    EXPECT_TRUE(lessons.records().empty());
    EXPECT_TRUE(courses.records().empty());
    EXPECT_TRUE(dao.playRecordsOfCategory(1).empty());
}

TEST_F(Database, DownloadRowsOncePerUserAndVideo) {
    ASSERT_TRUE(dao.addDownload("uidA", "vidX", "5", DownloadStatus::Queued, "行测第一讲", "10002"));
    EXPECT_FALSE(dao.addDownload("uidA", "vidX", "5", DownloadStatus::Paused, "again", "10002"));  // already queued
    ASSERT_TRUE(dao.addDownload("uidA", "vidX", "6", DownloadStatus::Queued, "行测第一讲", "10002"));
    ASSERT_TRUE(dao.addDownload("uidA", "vidY", "5", DownloadStatus::Queued, "行测第二讲", "10002"));

    EXPECT_EQ(dao.downloadsOfVideo("uidA", "vidX").size(), 2u);
    EXPECT_TRUE(dao.downloadsOfVideo("uidB", "vidX").empty());

    // userDownloads filters by the "True_userid" preference, so it returns nothing until that is
    // set.
    EXPECT_TRUE(dao.userDownloads().empty());  // nobody logged in
    Preferences::standard().setObject("True_userid", 5);
    auto mine = dao.userDownloads();
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0], (DownloadRecord{"5", "vidX", "uidA", "行测第一讲", DownloadStatus::Queued, "0", "0", "10002"}));

    // The first argument plays no part in deleting: the row is found by video and user, and only
    // user 6's row remains.
    ASSERT_TRUE(dao.deleteDownload("ignored", "vidX", "5"));
    ASSERT_EQ(dao.downloadsOfVideo("uidA", "vidX").size(), 1u);
    EXPECT_EQ(dao.downloadsOfVideo("uidA", "vidX")[0].userId, "6");
}

TEST_F(Database, UpdateFindsRowsByVideoAndTakesValuesLiterally) {
    const std::string quoted = "it's";
    const std::string injection = "x' OR '1'='1";
    for (const auto& [vid, user] : std::vector<std::pair<std::string, std::string>>{
             {"vidX", "6"}, {"vidY", "5"}, {quoted, "5"}, {injection, "5"}}) {
        ASSERT_TRUE(dao.addDownload("uidA", vid, user, DownloadStatus::Queued, "第" + vid + "讲", "10002"));
    }
    // at(0) throws if no row is found, which fails the test instead of reading past the end.
    auto row = [&](const std::string& vid) { return dao.downloadsOfVideo("uidA", vid).at(0); };
    const DownloadRecord untouched = row("vidY");

    // The row of another user is taken over by the user who updates it.
    ASSERT_TRUE(dao.updateDownloadRow("ignored", "vidX", "5", DownloadStatus::Finished, "12.50", "12.50"));
    EXPECT_EQ(row("vidX"), (DownloadRecord{"5", "vidX", "uidA", "第vidX讲", DownloadStatus::Finished, "12.50", "12.50", "10002"}));

    ASSERT_TRUE(dao.updateDownloadRow("uidA", quoted, "5", DownloadStatus::Paused, "3.10", "9.99"));
    EXPECT_EQ(row(quoted).status, DownloadStatus::Paused);
    // Quotes and SQL text are stored as plain values: the user and size come back exactly as
    // passed, and the other rows are unchanged.
    ASSERT_TRUE(dao.updateDownloadRow("uidA", injection, "5'--", DownloadStatus::Queued, "1'); DROP TABLE QL; --", "9.99"));
    EXPECT_EQ(row(injection).userId, "5'--");
    EXPECT_EQ(row(injection).currentsize, "1'); DROP TABLE QL; --");
    EXPECT_EQ(row("vidY"), untouched);
    EXPECT_EQ(row("vidX").status, DownloadStatus::Finished);
    EXPECT_EQ(row(quoted).currentsize, "3.10");

    // Two users' rows of one video cannot both take one user: the updating user's own row is
    // written, the other user's row stays as it was.
    ASSERT_TRUE(dao.addDownload("uidA", "vidZ", "5", DownloadStatus::Queued, "z", "1"));
    ASSERT_TRUE(dao.addDownload("uidA", "vidZ", "6", DownloadStatus::Queued, "z", "1"));
    // Only the updating user's own row changes when two users hold the same video.
    EXPECT_TRUE(dao.updateDownloadRow("uidA", "vidZ", "5", DownloadStatus::Finished, "1.00", "1.00"));
    for (const auto& r : dao.downloadsOfVideo("uidA", "vidZ")) EXPECT_EQ(r.status, r.userId == "5" ? DownloadStatus::Finished : DownloadStatus::Queued);
}

TEST_F(Database, DownloadStatusKeepsTheTextsOlderRowsHoldAndStoresEachFailureApart) {
    ASSERT_TRUE(dao.addDownload("uidA", "vidX", "5", DownloadStatus::Queued, "第一讲", "10002"));
    auto statusText = [] {
        auto stmt = LocalDatabase::statementWithQuery("select status from QLVideoDownload where vid='vidX'");
        return stmt.step() == Statement::kRow ? stmt.getString(0).value_or("") : std::string("no row");
    };
    EXPECT_EQ(statusText(), "0");
    struct Case {
        DownloadStatus status;
        DownloadFailure failure;
        const char* text;
        DownloadStatus readBack;
    };
    const Case cases[] = {
        {DownloadStatus::Queued, DownloadFailure::None, "0", DownloadStatus::Queued},
        {DownloadStatus::Downloading, DownloadFailure::None, "0", DownloadStatus::Queued},  // not running once read
        {DownloadStatus::Paused, DownloadFailure::None, "1", DownloadStatus::Paused},
        {DownloadStatus::Finished, DownloadFailure::None, "2", DownloadStatus::Finished},
        {DownloadStatus::Failed, DownloadFailure::Network, "3", DownloadStatus::Failed},
        {DownloadStatus::Failed, DownloadFailure::Server, "4", DownloadStatus::Failed},
        {DownloadStatus::Failed, DownloadFailure::Missing, "5", DownloadStatus::Failed},
        {DownloadStatus::Failed, DownloadFailure::DiskFull, "6", DownloadStatus::Failed},
        {DownloadStatus::Failed, DownloadFailure::Storage, "7", DownloadStatus::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(dao.updateDownloadRow("uidA", "vidX", "5", c.status, "1.00", "2.00", c.failure));
        EXPECT_EQ(statusText(), c.text);
        const DownloadRecord read = dao.downloadsOfVideo("uidA", "vidX").at(0);
        EXPECT_EQ(read.status, c.readBack);
        EXPECT_EQ(read.failure, c.failure);
    }
    // A text nobody wrote never starts a download.
    ASSERT_EQ(LocalDatabase::statementWithQuery("update QLVideoDownload set status='9'").step(), Statement::kDone);
    EXPECT_EQ(dao.downloadsOfVideo("uidA", "vidX").at(0).status, DownloadStatus::Paused);
}

TEST_F(Database, CatalogueTablesAreComplete) {
    auto categories = dao.categories();
    ASSERT_GE(categories.size(), 5u);
    std::set<std::string> tables, ids;
    for (const auto& c : categories) {
        SCOPED_TRACE(c.fullName);
        EXPECT_EQ(c.nextTable.size(), 15u);  // the tag of the level-2 panel is cut at fixed positions
        EXPECT_FALSE(c.C_or_P_id.empty());
        tables.insert(c.nextTable);
        ids.insert(c.C_or_P_id);
        auto regions = dao.regions(c.nextTable);
        EXPECT_FALSE(regions.empty());
        std::set<std::string> regionIds;
        for (const auto& r : regions) {
            EXPECT_FALSE(r.fullName.empty());
            EXPECT_TRUE(regionIds.insert(r.C_or_P_id).second) << r.C_or_P_id;
        }
    }
    // Equal set and list sizes show that no two categories share a region table or an id.
    EXPECT_EQ(tables.size(), categories.size());
    EXPECT_EQ(ids.size(), categories.size());
    EXPECT_EQ(categories[0].fullName, "国考");

    // An unknown table, a table name with SQL appended and an empty name all give no regions, and
    // the category list is unchanged afterwards.
    EXPECT_TRUE(dao.regions("QLCourseCate_99").empty());
    EXPECT_TRUE(dao.regions("QLCourseCate_01; delete from QLCourseCategory").empty());
    EXPECT_TRUE(dao.regions("").empty());
    EXPECT_EQ(dao.categories().size(), categories.size());
}

TEST_F(Database, TransactionRollsBackUnlessCommitted) {
    auto* db = LocalDatabase::shared();
    ASSERT_NE(db, nullptr);
    {
        Transaction t(db);
        ASSERT_TRUE(t.isActive());
        ASSERT_TRUE(dao.addDownload("u", "gone", "5", DownloadStatus::Queued, "t", "1"));
    }
    EXPECT_TRUE(dao.downloadsOfVideo("u", "gone").empty());
    {
        Transaction t(db);
        ASSERT_TRUE(dao.addDownload("u", "kept", "5", DownloadStatus::Queued, "t", "1"));
        ASSERT_TRUE(t.commit());
    }
    EXPECT_EQ(dao.downloadsOfVideo("u", "kept").size(), 1u);
}
