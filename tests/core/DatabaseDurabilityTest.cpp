/*
 * Checks that a writer process killed at a random moment leaves a database file that passes
 * SQLite's integrity check and still holds every write it reported as returned. writeAt derives a
 * fixed sequence of writes for each round and perform applies one of them through LessonStore.
 * simulate replays the same sequence on an in-memory map, so the expected table follows from the
 * number of writes the child reported through a pipe. Rounds build on each other: each round's
 * expected rows start from what the round before actually read back.
 */
#include "TestSupport.h"
#include "database/LocalDatabase.h"
#include "database/LessonStore.h"
#include "platform/AppConfig.h"
#include "platform/SandboxPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ql;

namespace {

// video id → (user, status, current size) of every download row
using Rows = std::map<std::string, std::tuple<std::string, std::string, std::string>>;

// The k-th write of a round: add a video, update it, then every other step delete the one before.
struct Write {
    enum Kind { Add, Update, Delete } kind;
    std::string vid;
    std::string size;
};

// Write k of a round acts on video i = k/3, and k%3 picks its step. Step 0 adds the video, step 1
// sets its size to "i.50", and step 2 deletes the previous video when i is odd or sets size "0.25"
// when i is even. Example: in round 2, k = 5 gives i = 1, which is odd, so it deletes "r2-0". k =
// 2 gives i = 0, which is even, so "r2-0" gets size "0.25". A delete only happens for i ≥ 1, so it
// never names video -1.
Write writeAt(int round, int k) {
    int i = k / 3;
    auto vid = [&](int n) { return "r" + std::to_string(round) + "-" + std::to_string(n); };
    switch (k % 3) {
    case 0: return {Write::Add, vid(i), "0"};
    case 1: return {Write::Update, vid(i), std::to_string(i) + ".50"};
    default: return i % 2 ? Write{Write::Delete, vid(i - 1), ""} : Write{Write::Update, vid(i), "0.25"};
    }
}

// An add stores status Downloading and an update stores Paused. The return value is LessonStore's
// own success flag, which the writer reports byte by byte.
bool perform(LessonStore& dao, const Write& w) {
    switch (w.kind) {
    case Write::Add: return dao.addDownload("uid", w.vid, "5", DownloadStatus::Downloading, "第" + w.vid + "讲", "10001");
    case Write::Update: return dao.updateDownloadRow("uid", w.vid, "5", DownloadStatus::Paused, w.size, "99.00");
    case Write::Delete: return dao.deleteDownload("uid", w.vid, "5");
    }
    return false;
}

// Mirrors perform on the expected map using the texts the table holds: an add becomes status "0"
// with size "0", and an update becomes status "1" with the write's size. These match the stored
// texts that DatabaseTest checks for Downloading and Paused.
void simulate(Rows& rows, const Write& w) {
    if (w.kind == Write::Delete) rows.erase(w.vid);
    else if (w.kind == Write::Add) rows[w.vid] = {"5", "0", "0"};
    else rows[w.vid] = {"5", "1", w.size};
}

// Reads the raw columns through the shared connection rather than through LessonStore, so the
// comparison sees exactly what is stored.
Rows readRows() {
    Rows rows;
    auto stmt = LocalDatabase::statementWithQuery("select vid, userid, status, currentsize from QLVideoDownload");
    while (stmt.step() == Statement::kRow)
        rows[*stmt.getString(0)] = {*stmt.getString(1), *stmt.getString(2), *stmt.getString(3)};
    return rows;
}

// Runs the writes of a round forever, reporting each write that returned with one byte.
[[noreturn]] void writer(int round, int fd) {
    LessonStore dao;
    for (int k = 0;; ++k) {
        // The mark is written only after perform has returned, so every '+' the parent reads
        // stands for a completed write. An 'F' or a failed pipe write ends the child with exit
        // status 1, which fails the WIFSIGNALED check.
        char mark = perform(dao, writeAt(round, k)) ? '+' : 'F';
        if (::write(fd, &mark, 1) != 1 || mark == 'F') ::_exit(1);
    }
}

}  // namespace

TEST(DatabaseDurability, KilledWriterLosesNoReturnedWriteAndLeavesASoundFile) {
    qltest::TempDir dir;
    AppConfig config;
    config.dataDir = dir.path().string();
    AppConfig::setCurrent(config);
    // Drops any connection left by an earlier test so that shared() opens under the new dataDir.
    LocalDatabase::closeSharedDatabase();
    ASSERT_NE(LocalDatabase::shared(), nullptr);  // the copy exists before the first writer
    LocalDatabase::closeSharedDatabase();  // no connection may cross fork()

    // The seed fixes the random kill delays, and the trace prints it so a failing run can be
    // repeated.
    const unsigned seed = qltest::testSeed();
    SCOPED_TRACE("QINGLAN_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    Rows before;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipe[2];
        // O_CLOEXEC keeps the pipe out of any program a child might exec.
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipe[0]);
            writer(round, pipe[1]);
        }
        ::close(pipe[1]);
        // Waiting up to 2 s for the first byte ensures at least one write has returned before the
        // random delay of under 20 ms and the kill.
        pollfd first{pipe[0], POLLIN, 0};
        ::poll(&first, 1, 2000);  // the writer is under way
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        int returned = 0;
        char buf[4096];
        // The parent closed its write end and the child is dead, so read drains every buffered
        // mark and then returns 0.
        for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                ASSERT_EQ(buf[i], '+') << "a write failed in the writer";
                ++returned;
            }
        }
        ::close(pipe[0]);
        EXPECT_GT(returned, 0);

        ASSERT_NE(LocalDatabase::shared(), nullptr);
        auto check = LocalDatabase::statementWithQuery("PRAGMA integrity_check");
        ASSERT_EQ(check.step(), Statement::kRow);
        EXPECT_EQ(check.getString(0).value_or(""), "ok");
        // Releasing the statement here lets the connection be closed at the end of the round.
        check = Statement();

        // Every returned write is there; the one under way when the writer died may be there too.
        Rows expected = before;
        // returned counts completed writes, so writeAt(round, returned) is the one possibly in
        // progress at SIGKILL.
        for (int k = 0; k < returned; ++k) simulate(expected, writeAt(round, k));
        Rows withNext = expected;
        simulate(withNext, writeAt(round, returned));
        Rows actual = readRows();
        EXPECT_TRUE(actual == expected || actual == withNext) << returned << " writes returned";
        // The next round starts from the rows actually found, whichever of the two outcomes
        // happened.
        before = actual;
        LocalDatabase::closeSharedDatabase();
    }
    AppConfig::setCurrent({});
}
