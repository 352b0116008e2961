// The lesson download engine against the video host of qinglan-service, with its fault switches:
// whatever the server does, the finished file is either the served file byte for byte or absent.

#include "ServiceControl.h"
#include "TestSupport.h"
#include "download/LessonDownload.h"
#include "platform/FileUtil.h"
#include "platform/RunLoop.h"
#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ql;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A small lesson file the service serves for download tests.
constexpr const char* kUid = "DLTESTUSER000001";
// Together with kUid this forms the served path /file/<uid>/<vid>.mp4. The video id alone names
// both the finished file and the partial file on disk.
constexpr const char* kVid = "DLTESTVIDEO00001";

// Digest of the given bytes, compared with the sha256 string the control endpoint reports;
// equality is the byte-for-byte check every test relies on.
std::string sha256(const std::string& data) { return Sha256::of(data); }

// Records every callback from one engine run: the progress fractions in arrival order, and the
// counts of finishes and failures. Waits end once ended() turns true.
struct Outcome : LessonDownload::Observer {
    std::vector<float> fractions;
    int finished = 0, failed = 0;
    std::string error;  // the last failure's
    void progressChanged(float f) override { fractions.push_back(f); }
    void downloadFinished(LessonDownload&) override { ++finished; }
    // Reads lastError() at the moment of the callback, so the stored text is the message the
    // engine held when it reported.
    void downloadFailed(LessonDownload& download) override {
        ++failed;
        error = download.lastError();
    }
    // True after the first end callback of either kind; callers then check the counts to see which
    // kind it was and that there was exactly one.
    bool ended() const { return finished + failed > 0; }
};

// Each test gets its own service process, temporary folder and run loop. Members are built in
// declaration order, so the service is up before the loop exists.
class LessonDownloadTest : public ::testing::Test {
protected:
    // Makes the service config current and this loop the main queue before any engine exists. It
    // then reads the served file's digest and size, which every test compares against.
    void SetUp() override {
        ASSERT_TRUE(service.ok());
        AppConfig::setCurrent(service.config());
        MainQueue::setMain(&loop);
        // Asks the main host's control endpoint about the exact path the engine fetches; without a
        // sha256 key the reference is unknown and the test stops here.
        auto info = qltest::controlGet(main(), std::string("/control/sha256?path=/file/") + kUid + "/" + kVid + ".mp4");
        ASSERT_TRUE(info.is_object() && info.contains("sha256")) << info.dump();
        servedSha = info["sha256"];
        servedSize = info["size"];
    }
    // Clears the global main queue and config so that no pointer to this fixture's loop outlives
    // it.
    void TearDown() override {
        MainQueue::setMain(nullptr);
        AppConfig::setCurrent({});
    }
    std::string main() const { return service.config().hosts.main; }
    // The finished file is <folder>/<vid>.mp4; partial() is the same name under temp, which holds
    // the bytes before the file is complete.
    fs::path finished() const { return folder.path() / (std::string(kVid) + ".mp4"); }
    fs::path partial() const { return folder.path() / "temp" / (std::string(kVid) + ".mp4"); }

    // Every fault is aimed at the video host: the host key is added to a copy of the given
    // switches before posting, and any status but 200 fails the current test.
    void fault(const nlohmann::json& f) {
        nlohmann::json body = f;
        body["host"] = "video";
        ASSERT_EQ(qltest::controlPost(main(), "/control/faults", body).response.status, 200);
    }
    // Posts an empty body to the reset endpoint. Its status is not checked, so a failed reset
    // shows only in the case that follows.
    void resetFaults() { qltest::controlPost(main(), "/control/reset", nlohmann::json::object()); }

    // One full engine run on the fixture's folder with a new engine each time, so nothing carries
    // over between runs but the files on disk.
    Outcome run() {
        Outcome outcome;
        LessonDownload engine(kUid, kVid, folder.path());
        engine.setObserver(&outcome);
        engine.startLoad();
        engine.startLoad();  // a second start while running sends nothing more
        // Returns on the first end callback or after 20 seconds. On timeout both counts are zero
        // and the caller's count checks fail.
        loop.runUntil([&] { return outcome.ended(); }, 20s);
        return outcome;
    }

    // Started per test; SetUp stops the test if it did not come up.
    qltest::ServiceProcess service;
    qltest::TempDir folder;
    // Installed as the main queue in SetUp; every wait in these tests runs on it.
    RunLoop loop;
    std::string servedSha;
    // Byte count from the control host, used to size partial files and to turn kept bytes into
    // expected fractions.
    uint64_t servedSize = 0;
};

}  // namespace

// A clean run first gives the reference bytes. Each case then lays a partial file of the first
// third and sets one fault. The run must either finish with the served digest, or fail, keep a
// prefix and finish on a retry without faults.
TEST_F(LessonDownloadTest, EveryServerFaultEndsInTheServedFileOrAFailure) {
    // The whole file once, to cut partial files from.
    Outcome clean = run();
    ASSERT_EQ(clean.finished, 1);
    auto whole = *readWholeFile(finished());
    ASSERT_EQ(sha256(whole), servedSha);
    ASSERT_EQ(whole.size(), servedSize);
    EXPECT_FALSE(fs::exists(partial()));

    // Rounded down. For a 900000-byte file the partial file holds bytes 0 to 299999, so the resume
    // asks from byte 300000.
    const uint64_t start = servedSize / 3;
    struct Case {
        const char* name;
        nlohmann::json fault;
        // Whether this run alone must end with the finished file; for false cases a retry without
        // faults follows.
        bool finishes;
    };
    // The empty object means no fault, so the first case is a plain resume. ignoreRange sends the
    // whole file with status 200 and must still end with the served digest, so that body cannot
    // simply be appended to the third already kept.
    std::vector<Case> cases = {
        {"clean resume", nlohmann::json::object(), true},
        {"200 ignoring the range", {{"ignoreRange", true}}, true},
        {"206 from another start, ending early", {{"wrongStart", true}}, false},
        {"206 with a wrong total", {{"wrongTotal", true}}, false},
        {"416 for a valid range", {{"force416", true}}, false},
        {"cut short with a declared length", {{"cutAfterBytes", 300000}, {"declareLength", true}}, false},
        {"cut short without a length", {{"cutAfterBytes", 300000}, {"declareLength", false}}, false},
        {"connection dropped", {{"dropAfterBytes", 200000}}, false},
        {"500 page", {{"status500", true}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no finished file and exactly the first start bytes in temp,
        // whatever the previous case left.
        fs::remove(finished());
        fs::create_directories(partial().parent_path());
        ASSERT_TRUE(writeFileAtomically(partial(), std::string_view(whole).substr(0, start)));
        // Reset comes before setting, so a switch from the previous case cannot add to this one.
        resetFaults();
        // The empty object of the clean case posts nothing.
        if (!c.fault.empty()) fault(c.fault);

        Outcome outcome = run();
        if (c.finishes) {
            ASSERT_EQ(outcome.finished, 1);
            EXPECT_EQ(sha256(*readWholeFile(finished())), servedSha);
            EXPECT_FALSE(fs::exists(partial()));
            continue;
        }
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_FALSE(fs::exists(finished()));
        // What is kept is still the start of the file, so a later resume completes it.
        auto kept = readWholeFile(partial()).value_or("");
        EXPECT_EQ(kept, whole.substr(0, kept.size()));
        // Reset again, because the retry must run without any fault and finish from whatever was
        // kept.
        resetFaults();
        Outcome resumed = run();
        ASSERT_EQ(resumed.finished, 1);
        EXPECT_EQ(sha256(*readWholeFile(finished())), servedSha);
    }
}

// A partial file is resumed only while the server still has the same file. A lesson changed in
// between (at the same size, so no size check can tell) is fetched again from its start, never
// finished from two versions; a weak tag cannot tell, so with nothing else the resume goes on.
TEST_F(LessonDownloadTest, ResumesOnlyWhileTheServerHasTheSameFile) {
    // The file path the control endpoints take for this lesson.
    const std::string path = std::string("/file/") + kUid + "/" + kVid + ".mp4";
    // Posts validator settings or a change order for this lesson to the control host, adding the
    // path key each time.
    auto lesson = [&](nlohmann::json change) {
        change["path"] = path;
        ASSERT_EQ(qltest::controlPost(main(), "/control/lesson", change).response.status, 200);
    };
    // An empty object leaves the server's default validators, which the case names call a strong
    // tag. "none" gives a date only; "weak" gives a weak tag, with the date unless lastModified is
    // false.
    const nlohmann::json strong = nlohmann::json::object(), dateOnly = {{"etag", "none"}},
                         weakAndDate = {{"etag", "weak"}}, weakOnly = {{"etag", "weak"}, {"lastModified", false}};
    struct Case {
        const char* name;
        nlohmann::json validators;  // those the server sends
        bool changed;               // the lesson changes between the two attempts
        bool resumed;               // the second attempt goes on from the partial file
        nlohmann::json fault = {};  // on the second attempt
    };
    const std::vector<Case> cases = {
        {"strong tag, unchanged", strong, false, true},
        {"strong tag, changed", strong, true, false},
        {"date only, unchanged", dateOnly, false, true},
        {"date only, changed", dateOnly, true, false},
        {"weak tag and date, changed", weakAndDate, true, false},
        {"weak tag only, unchanged", weakOnly, false, true},
        {"strong tag, changed, If-Range ignored", strong, true, false, {{"ignoreIfRange", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetFaults();
        // The whole temp folder goes, so no partial file or stored validator from the previous
        // case is present.
        fs::remove_all(folder.path() / "temp");
        fs::remove(finished());
        // Validators are set before the first attempt, so the first attempt already sees the
        // case's kind.
        lesson(c.validators);
        // Half the file, well past the clip that every edition shares.
        fault({{"dropAfterBytes", servedSize / 2}, {"once", true}});
        ASSERT_EQ(run().failed, 1);
        // The failed first run keeps exactly half the file, so a resume shows up as a first
        // fraction near 0.5.
        ASSERT_EQ(fs::file_size(partial()), servedSize / 2);

        if (c.changed) lesson({{"change", true}});
        if (!c.fault.empty()) fault(c.fault);
        // Digest after the optional change. In changed cases it differs from the one SetUp read,
        // so a file built from both editions would not match it.
        const std::string now =
            qltest::controlGet(main(), "/control/sha256?path=" + path)["sha256"].get<std::string>();
        ASSERT_EQ(now != servedSha, c.changed);
        Outcome second = run();
        ASSERT_EQ(second.finished, 1) << second.error;
        EXPECT_EQ(sha256(*readWholeFile(finished())), now);
        ASSERT_FALSE(second.fractions.empty());
        // The first reported fraction tells a resume from a restart: 0.5 when the kept half was
        // used, 0.0 when the file came again from byte 0, within 0.01.
        EXPECT_NEAR(second.fractions.front(), c.resumed ? 0.5 : 0.0, 0.01);
        EXPECT_TRUE(fs::is_empty(folder.path() / "temp"));  // the partial file and its validator are gone
    }
}

// Each case lays a chosen partial file and one bad answer from the video host. Unless a fresh full
// download follows, the run must fail and leave the partial file exactly as it was laid.
TEST_F(LessonDownloadTest, AnswersThatAreNotTheFileLeaveThePartialFileAsItWas) {
    Outcome clean = run();
    ASSERT_EQ(clean.finished, 1);
    const auto whole = *readWholeFile(finished());
    // The first third of the reference bytes, used as the partial file in most cases; its length
    // is the byte the engine asks for.
    const std::string third = whole.substr(0, whole.size() / 3);
    // The expected message is built from these parts. With a 300000-byte third and a shift of
    // -4096, it reads "the server resumed at byte 295904 instead of 300000".
    const std::string resumedAt = "the server resumed at byte ";
    const std::string asked = " instead of " + std::to_string(third.size());

    struct Case {
        const char* name;
        std::string partial;
        nlohmann::json fault;
        bool finishes;
        std::string error = {};  // when given, what the failure says
    };
    // garbage makes the host answer with a body that is not the file. garbageAsVideo also labels
    // it video/mp4, so the content type alone cannot reveal it.
    const nlohmann::json garbage = {{"garbage", true}};
    const nlohmann::json garbageAsVideo = {{"garbage", true}, {"garbageType", "video/mp4"}};
    // A 416 answer carrying the given Content-Range header.
    auto refused = [](const char* range) { return nlohmann::json{{"force416", true}, {"contentRange", range}}; };
    // An empty partial string stands for a first start; the file is still laid, empty, and must
    // stay empty.
    const std::vector<Case> cases = {
        {"an error page on a first start", "", garbage, false},
        {"an error page for a resume", third, garbage, false},
        {"a body that is no MP4 file, served as video", third, garbageAsVideo, false},
        {"416 whose range starts past its end", third, refused("bytes 500000-156/157"), false},
        {"416 without a size", third, refused("bytes */"), false},
        {"416 with a size that is no number", third, refused("bytes */15x"), false},
        // A stated size below the partial file: it cannot be this file, so it is fetched again.
        {"416 with a size below the partial file", third, refused("bytes */157"), true},
        // A whole, consistent range from another byte: only its start tells that appending it
        // would corrupt the file.
        {"206 from an earlier byte, up to the end", third, {{"wrongStart", true}, {"startShift", -4096}}, false,
         resumedAt + std::to_string(third.size() - 4096) + asked},
        {"206 from a later byte, up to the end", third, {{"wrongStart", true}, {"startShift", 4096}}, false,
         resumedAt + std::to_string(third.size() + 4096) + asked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(finished());
        fs::create_directories(partial().parent_path());
        // Written even when empty, so the final check compares against exactly these bytes.
        ASSERT_TRUE(writeFileAtomically(partial(), c.partial));
        resetFaults();
        // Every case here has a fault, so it is posted without a check for emptiness.
        fault(c.fault);
        Outcome outcome = run();
        if (c.finishes) {
            ASSERT_EQ(outcome.finished, 1);
            EXPECT_EQ(sha256(*readWholeFile(finished())), servedSha);
            continue;
        }
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_FALSE(fs::exists(finished()));
        // Byte for byte the laid partial file. A missing file reads as empty, which passes only in
        // the first-start case.
        EXPECT_EQ(readWholeFile(partial()).value_or(""), c.partial);
        // Only the shifted-206 cases give a message; the others are judged by the counts and the
        // files alone.
        if (!c.error.empty()) {
            EXPECT_EQ(outcome.error, c.error);
        }
    }
}

TEST_F(LessonDownloadTest, ResumeReportsTheShareAlreadyPresent) {
    auto whole = std::string();
    {
        // The reference bytes come from a clean run whose finished file is then removed, so the
        // next run sees only the partial file.
        Outcome first = run();
        ASSERT_EQ(first.finished, 1);
        whole = *readWholeFile(finished());
        fs::remove(finished());
    }
    fs::create_directories(partial().parent_path());
    // whole.size() * 4 / 10 rounds down. For 1000001 bytes that gives 400000, a share of about
    // 0.39999, inside the 0.01 tolerance.
    writeFileAtomically(partial(), std::string_view(whole).substr(0, whole.size() * 4 / 10));
    Outcome resumed = run();
    ASSERT_EQ(resumed.finished, 1);
    ASSERT_FALSE(resumed.fractions.empty());
    EXPECT_NEAR(resumed.fractions.front(), 0.4, 0.01);
    EXPECT_FLOAT_EQ(resumed.fractions.back(), 1.0f);
}

TEST_F(LessonDownloadTest, PauseDeleteAndBadIds) {
    // Slowed to 200000 bytes a second, so pause and delete land while the transfer is still open.
    fault({{"slowBytesPerSec", 200000}});
    Outcome outcome;
    {
        LessonDownload engine(kUid, kVid, folder.path());
        engine.setObserver(&outcome);
        engine.pauseLoad();  // never started: nothing happens
        engine.startLoad();
        // Until bytes have arrived: the validator is kept with the first of them.
        loop.runUntil([&] { return !outcome.fractions.empty() && fs::exists(engine.validatorPath()); }, 10s);
        engine.pauseLoad();
        size_t reports = outcome.fractions.size();
        // The loop keeps running for half a second; no progress report and no end callback may
        // come in that time.
        loop.runUntil([] { return false; }, 500ms);
        EXPECT_EQ(outcome.fractions.size(), reports);  // nothing after a pause
        EXPECT_FALSE(outcome.ended());
        // A pause keeps the total size learned from the server, the partial file and its
        // validator.
        EXPECT_GT(engine.fileTotalSize(), 0);
        EXPECT_TRUE(fs::exists(partial()));
        EXPECT_TRUE(fs::exists(engine.validatorPath()));
        EXPECT_TRUE(engine.deleteLoad());   // the partial file, with its validator
        EXPECT_FALSE(fs::exists(partial()));
        EXPECT_FALSE(fs::exists(engine.validatorPath()));
        EXPECT_FALSE(engine.deleteLoad());  // nothing left to remove
    }

}

// Each case lays files and runs removeFiles on a fresh engine that never started. No file with
// bytes gives NothingThere, anything gone gives Removed, and a name that could not go gives
// Failed.
TEST_F(LessonDownloadTest, RemoveFilesTakesBothFilesAndSaysWhetherAnythingWasThere) {
    using Removal = LessonDownload::FileRemoval;
    // Makes the parent folders first, so a path inside finished() turns that name into a folder.
    auto write = [](const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    };
    struct Case {
        const char* name;
        std::function<void()> lay;
        Removal expected;
    };
    // An empty partial file counts as nothing there, yet it must still be gone afterwards.
    const std::vector<Case> cases = {
        {"no file", [] {}, Removal::NothingThere},
        {"an empty partial file", [&] { write(partial(), ""); }, Removal::NothingThere},
        {"a partial file", [&] { write(partial(), "part"); }, Removal::Removed},
        {"a finished file and a stray partial one",
         [&] {
             write(finished(), "whole");
             write(partial(), "stray");
         },
         Removal::Removed},
        // A finished name that cannot go (a folder with something in it): the partial file still
        // goes, and the answer says that something stayed.
        {"a finished file that cannot be removed",
         [&] {
             write(finished() / "inside", "x");
             write(partial(), "part");
         },
         Removal::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.lay();
        LessonDownload engine(kUid, kVid, folder.path());
        EXPECT_EQ(engine.removeFiles(), c.expected);
        if (c.expected != Removal::Failed) {
            EXPECT_FALSE(fs::exists(finished()));
            EXPECT_FALSE(fs::exists(partial()));
        }
        // remove_all also clears the folder that the Failed case left under the finished name,
        // before the next case.
        fs::remove_all(finished());
        fs::remove_all(partial());
    }

    // A running download stops before its files go, and nothing writes them again.
    fault({{"slowBytesPerSec", 200000}});
    Outcome outcome;
    LessonDownload engine(kUid, kVid, folder.path());
    engine.setObserver(&outcome);
    engine.startLoad();
    // Waits for bytes on disk, not just a progress report; the error codes keep a missing file
    // from throwing while this polls.
    loop.runUntil([&] {
        std::error_code ec;
        return !outcome.fractions.empty() && fs::exists(partial(), ec) && fs::file_size(partial(), ec) > 0;
    }, 10s);
    EXPECT_TRUE(fs::exists(engine.validatorPath()));
    // On a running engine removeFiles answers Removed, and the engine reports itself stopped at
    // once.
    EXPECT_EQ(engine.removeFiles(), Removal::Removed);
    EXPECT_FALSE(engine.isRunning());
    // A 300 ms wait lets any late write show up; both files must still be absent afterwards.
    loop.runUntil([] { return false; }, 300ms);
    EXPECT_FALSE(fs::exists(partial()));
    EXPECT_FALSE(fs::exists(engine.validatorPath()));
}

// Each hostile pair must give an empty url and a failed start, create no temp folder, and leave
// the files both outside and inside F untouched.
TEST_F(LessonDownloadTest, IdsThatAreNotPlainNeverBecomePaths) {
    // Files that hostile video ids would name from the user's folder F = <scratch>/F.
    const fs::path scratch = folder.path();
    const fs::path userFolder = scratch / "F";
    fs::create_directories(userFolder / "sub" / "empty");
    // Files the ids could reach if joined into paths; each must still exist at the end.
    for (const auto& file : {scratch / "victim.mp4", userFolder / "sub" / "x.mp4"}) std::ofstream(file) << "keep";
    // The ids cover parent steps, a sub path, an embedded NUL, a space and empty values, in both
    // uid and vid. The NUL survives because the string is built with an explicit length of 10.
    const std::vector<std::pair<std::string, std::string>> ids = {
        {kUid, "../victim"}, {kUid, "sub/x"}, {kUid, std::string("sub/empty\0", 10)},
        {kUid, "a b"},       {kUid, ""},      {"../../etc", kVid}, {"", kVid},
    };
    for (const auto& [uid, vid] : ids) {
        SCOPED_TRACE(uid + " " + vid);
        Outcome bad;
        LessonDownload engine(uid, vid, userFolder);
        EXPECT_EQ(engine.url(), "");
        // Called only to show that it touches nothing; its answer is not checked.
        engine.deleteLoad();
        engine.setObserver(&bad);
        engine.startLoad();
        loop.runUntil([&] { return bad.ended(); }, 5s);
        EXPECT_EQ(bad.failed, 1);
        EXPECT_FALSE(fs::exists(userFolder / "temp"));  // nothing made either
    }
    EXPECT_TRUE(fs::exists(scratch / "victim.mp4"));
    EXPECT_TRUE(fs::exists(userFolder / "sub" / "x.mp4"));
    EXPECT_TRUE(fs::is_directory(userFolder / "sub" / "empty"));
}

TEST_F(LessonDownloadTest, FolderThatCannotBeMadeIsReportedAsSuch) {
    // A plain file sits where a folder is needed, so folder/file/F/temp cannot be made and the
    // message must start with that full path.
    std::ofstream(folder.path() / "file") << "in the way";
    Outcome outcome;
    LessonDownload engine(kUid, kVid, folder.path() / "file" / "F");
    engine.setObserver(&outcome);
    engine.startLoad();
    loop.runUntil([&] { return outcome.ended(); }, 5s);
    ASSERT_EQ(outcome.failed, 1);
    EXPECT_TRUE(engine.lastError().starts_with("cannot create the folder " + (folder.path() / "file/F/temp").string()))
        << engine.lastError();
}

TEST_F(LessonDownloadTest, SecondDownloadOfTheSameLessonFailsAtOnceAndTouchesNothing) {
    // The first download runs in another process: the tool, slowed down so that it is mid-file.
    fault({{"slowBytesPerSec", 400000}});
    // The tool gets the service's config file and the same uid, vid and folder as the engine
    // below, so both aim at the same partial file.
    const std::vector<std::string> argv = {QINGLAN_TOOL_BIN, "download", "--config", service.configFile().string(),
                                           "--uid", kUid, "--vid", kVid, "--dir", folder.path().string()};
    // If execv fails, the child exits with 127, which the final waitpid check turns into a
    // failure.
    pid_t tool = ::fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    auto partialSize = [&] {
        std::error_code ec;
        auto n = fs::file_size(partial(), ec);
        return ec ? 0 : n;
    };
    // Polls up to 500 times at 10 ms, about five seconds, until the partial file holds at least
    // 100000 bytes, so the tool is mid-transfer.
    for (int i = 0; i < 500 && partialSize() < 100000; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(partialSize(), 100000u);

    Outcome second;
    LessonDownload engine(kUid, kVid, folder.path());
    engine.setObserver(&second);
    // Taken just before the second start. The tool keeps writing, so the size may only grow from
    // here.
    const auto sizeBefore = partialSize();
    engine.startLoad();
    // The failure is expected at once, so two seconds suffice.
    loop.runUntil([&] { return second.ended(); }, 2s);
    EXPECT_EQ(second.failed, 1);
    EXPECT_EQ(engine.lastError(), "this lesson is already being downloaded");
    EXPECT_GE(partialSize(), sizeBefore);  // not cut back

    int status = -1;
    // Blocks until the tool ends; it must exit with 0 and leave the served file byte for byte.
    ASSERT_EQ(::waitpid(tool, &status, 0), tool);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(sha256(*readWholeFile(finished())), servedSha);
}

// The service stops after a tenth of the file has arrived. The failure must leave a non-empty
// partial file, which a second service on new ports lets a new engine complete.
TEST_F(LessonDownloadTest, ServerGoingAwayMidTransferLeavesAResumablePartialFile) {
    fault({{"slowBytesPerSec", 400000}});
    Outcome outcome;
    LessonDownload engine(kUid, kVid, folder.path());
    engine.setObserver(&outcome);
    engine.startLoad();
    // Waits for a report past 0.1, so there are bytes to keep.
    loop.runUntil([&] { return !outcome.fractions.empty() && outcome.fractions.back() > 0.1f; }, 10s);
    service.stop();
    loop.runUntil([&] { return outcome.ended(); }, 20s);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_FALSE(fs::exists(finished()));
    auto kept = readWholeFile(partial()).value_or("");
    EXPECT_GT(kept.size(), 0u);

    // The service comes back (on other ports): a new engine resumes the same partial file.
    qltest::ServiceProcess again;
    ASSERT_TRUE(again.ok());
    // The next engine must use the new service's addresses, so its config is made current first.
    AppConfig::setCurrent(again.config());
    Outcome resumed;
    LessonDownload second(kUid, kVid, folder.path());
    second.setObserver(&resumed);
    second.startLoad();
    loop.runUntil([&] { return resumed.ended(); }, 20s);
    ASSERT_EQ(resumed.finished, 1);
    // The resume shows in the first report as kept bytes over the served size; 200000 of 1000000
    // gives 0.2, within 0.002.
    EXPECT_NEAR(resumed.fractions.front(), static_cast<double>(kept.size()) / servedSize, 0.002);
    EXPECT_EQ(sha256(*readWholeFile(finished())), servedSha);
}

// Four rounds start the tool and kill it at a random moment. No round may leave a finished file,
// and a last uninterrupted run must produce the full served file.
TEST(DownloadTool, SurvivesBeingKilledAgainAndAgain) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    qltest::TempDir dir;
    const char* uid = "LARGEFILEUSER001";
    const char* vid = "LARGEFILEVIDEO01";
    AppConfig::setCurrent(service.config());
    // The config is current only for this control request; the tool reads its own config file.
    auto info = qltest::controlGet(service.config().hosts.main, std::string("/control/sha256?path=/file/") + uid + "/" + vid + ".mp4");
    AppConfig::setCurrent({});
    ASSERT_TRUE(info.contains("sha256"));
    // Slow enough that each kill lands mid-transfer.
    qltest::controlPost(service.config().hosts.main, "/control/faults",
                        {{"host", "video"}, {"slowBytesPerSec", 40 * 1024 * 1024}});

    std::vector<std::string> argv = {QINGLAN_TOOL_BIN, "download", "--config", service.configFile().string(),
                                     "--uid", uid, "--vid", vid, "--dir", dir.path().string()};
    // The seed goes into the trace, so a failing sequence of kill times can be run again.
    const unsigned seed = qltest::testSeed();
    SCOPED_TRACE("QINGLAN_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 4; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> args;
            // argv is not const here, so data() gives the char* that execv takes.
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            // Standard error of each tool that will be killed goes to /dev/null.
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // random() % 500 is 0 to 499, so each kill comes 150 to 649 ms after the fork.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 500));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // Only killed runs so far, so the finished name must not exist yet.
    EXPECT_FALSE(fs::exists(dir.path() / (std::string(vid) + ".mp4")));
    auto last = qltest::runProgram(argv);
    ASSERT_EQ(last.status, 0) << last.err;
    auto file = readWholeFile(dir.path() / (std::string(vid) + ".mp4"));
    ASSERT_TRUE(file);
    // The size expected for this lesson, checked alongside the digest.
    EXPECT_EQ(file->size(), 157286400u);
    EXPECT_EQ(sha256(*file), info["sha256"]);
}
