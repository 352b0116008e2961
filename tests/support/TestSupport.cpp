/*
 * Provides the fixtures declared in TestSupport.h: a scratch folder, a service child process that
 * is started, awaited, restarted and stopped, a program runner with piped standard streams, set-up
 * and tear-down of the client's process-wide state, a replayable seed, and a way to seed the
 * response cache. A ServiceProcess owns a TempDir that holds the config file the service writes,
 * the service's data and the client's data. The constructor launches the service first and reads
 * that config only after "ready" is seen. restart() reuses the saved arguments. connectClient must
 * run before client code and disconnectClient after it.
 */
#include "TestSupport.h"

#include "api/ResponseCache.h"
#include "database/CourseStudyRecords.h"
#include "database/LessonPlayRecords.h"
#include "database/LocalDatabase.h"
#include "download/LessonDownloads.h"
#include "orders/Checkout.h"
#include "outbox/Outbox.h"
#include "study/StudyPlan.h"
#include "platform/NetworkActivity.h"
#include "platform/FileUtil.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"
#include "protocol/Envelope.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qltest {

// The name joins the pid and a random number; the loop retries until create_directory reports it
// made a new folder, so a name collision just draws again.
TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("qinglan-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
// The pointers borrow from the strings in argv, so argv and storage must outlive the exec; the
// trailing null ends the list for execv.
char** toArgv(const std::vector<std::string>& argv, std::vector<char*>& storage) {
    storage.clear();
    for (const auto& a : argv) storage.push_back(const_cast<char*>(a.c_str()));
    storage.push_back(nullptr);
    return storage.data();
}
}  // namespace

// ok_ stays false if the launch or the config load fails; the client's dataDir is a "client"
// folder beside the service's "service" folder.
ServiceProcess::ServiceProcess(std::vector<std::string> extraArgs) {
    configFile_ = dir_.path() / "client.json";
    args_ = {QINGLAN_SERVICE_BIN, "--free-ports", "--write-config", configFile_.string(),
             "--data-dir", (dir_.path() / "service").string()};
    args_.insert(args_.end(), extraArgs.begin(), extraArgs.end());
    // pid_ is already set when launch fails, so the destructor still stops a child that never said
    // ready.
    if (!launch(args_)) return;
    std::string error;
    auto config = ql::AppConfig::load(configFile_.string(), &error);
    if (!config) return;
    config_ = *config;
    config_.dataDir = (dir_.path() / "client").string();
    ok_ = true;
}

// The child's stdout goes into a pipe; dup2 drops O_CLOEXEC on fd 1, so it survives exec. The
// parent closes the write end, so read returns 0 once the child has gone. It waits up to 30
// seconds in 200 ms polls.
bool ServiceProcess::launch(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<char*> storage;
    char** args = toArgv(argv, storage);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::execv(args[0], args);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The line may arrive split across reads, so the search runs over everything read so far.
    while (seen.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buf[256];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(out[0]);
    return seen.find("ready\n") != std::string::npos;
}

bool ServiceProcess::restart() {
    stop();
    auto port = [](const std::string& hostPort) { return hostPort.substr(hostPort.rfind(':') + 1); };
    const auto written = nlohmann::json::parse(ql::readWholeFile(configFile_).value_or(""), nullptr, false);
    const auto& hosts = config_.hosts;
    const std::string ports = "main=" + port(hosts.main) + ",content=" + port(hosts.content) +
                              ",site=" + port(hosts.site) + ",update=" + port(hosts.update) +
                              ",video=" + port(hosts.video) + ",smtp=" + port(written["mail"].value("relay", ""));
    std::vector<std::string> argv = args_;
    // args_[1] is "--free-ports" (set by the constructor); it is swapped for an explicit port
    // list, so the service comes back where the client expects it, with the same data dir.
    argv.erase(argv.begin() + 1);  // --free-ports
    argv.insert(argv.begin() + 1, {"--ports", ports});
    return launch(argv);
}

// SIGTERM, then up to 100 checks 20 ms apart (about 2 s), then SIGKILL and a blocking wait.
// Setting pid_ to -1 makes later calls do nothing.
void ServiceProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ServiceProcess::~ServiceProcess() { stop(); }

RunResult runProgram(const std::vector<std::string>& argv, const std::string& input) {
    RunResult result;
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return result;
    std::vector<char*> storage;
    char** args = toArgv(argv, storage);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execv(args[0], args);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Input is fed on its own thread while this thread drains both outputs, so neither side stalls
    // on a full pipe; closing in[1] gives the child end of input.
    std::thread writer([&] {
        size_t off = 0;
        while (off < input.size()) {
            ssize_t n = ::write(in[1], input.data() + off, input.size() - off);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
        ::close(in[1]);
    });
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // poll skips entries whose fd is -1; the loop ends once both streams have hit end of file.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char buf[4096];
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
                }
            }
        }
    }
    writer.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, like failed pipe setup, leaves status at -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void connectClient(const ServiceProcess& service, ql::MainQueue& queue) {
    ql::AppConfig::setCurrent(service.config());
    ql::MainQueue::setMain(&queue);
    ql::paths::prepare();
    ql::NetworkActivity::reset();
}

void disconnectClient() {
    // Downloads stop and play records go while their database is still open; every test's
    // service numbers its orders afresh, so no payment state carries over.
    ql::LessonDownloads::shared().dropAll();
    ql::DownloadRow::setRetryDelays({});
    ql::LessonPlayRecords::shared().removeAll();
    ql::CourseStudyRecords::shared().removeAll();
    ql::Checkout::shared().reset();
    ql::Outbox::shared().reset();
    ql::StudyPlan::shared().reset();
    ql::NetworkActivity::reset();
    ql::MainQueue::setMain(nullptr);
    ql::LocalDatabase::closeSharedDatabase();
    ql::Preferences::standard().open({});
    ql::AppConfig::setCurrent({});
}

unsigned testSeed() {
    const char* given = std::getenv("QINGLAN_TEST_SEED");
    // An empty value counts as unset; "42" gives 42, and text with no digits gives 0.
    const unsigned seed = given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("random choices from QINGLAN_TEST_SEED=%u\n", seed);
    std::fflush(stdout);
    return seed;
}

void storeAnswer(const std::string& url, const nlohmann::json& answer) {
    ql::CacheEntry entry;
    entry.url = url;
    // Stored as a 200 text/html answer whose body is the enciphered JSON. A failed store throws,
    // which stops the test.
    entry.response = {200, "text/html", {}, *ql::Envelope::TripleDES(answer.dump(), ql::Envelope::kEncrypt), url};
    if (!ql::ResponseCache::storeEntry(entry)) throw std::runtime_error("could not store the answer of " + url);
}

}  // namespace qltest
