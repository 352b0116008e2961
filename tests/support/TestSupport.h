#pragma once
// Shared test fixtures: a scratch folder, and a qinglan-service process on free loopback ports.

#include "platform/AppConfig.h"
#include "platform/MainQueue.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qltest {

// A fresh folder under the system temp dir, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts qinglan-service --free-ports --write-config in its own scratch folder and waits for its
// "ready" line. Stops it (SIGTERM, then SIGKILL) on destruction.
class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> extraArgs = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool ok() const { return ok_; }
    // The client configuration the service wrote, with dataDir pointing at a fresh folder.
    const ql::AppConfig& config() const { return config_; }
    const std::filesystem::path& configFile() const { return configFile_; }
    void stop();
    // Stops the service and starts it again on the same ports and data, as a server that went away
    // and came back; true once it is ready.
    bool restart();

private:
    bool launch(const std::vector<std::string>& argv);

    TempDir dir_;
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    bool ok_ = false;
    ql::AppConfig config_;
    std::filesystem::path configFile_;
};

// Points the client core at a running service: its configuration, `queue` as the main queue, and
// the sandbox folders under its data folder. disconnectClient() undoes it and puts back every
// process-wide object: no downloads, no play records, no payment state, nothing being sent from
// the outbox, the activity indicator off, no main queue, the database and the preferences store
// closed, no configuration.
void connectClient(const ServiceProcess& service, ql::MainQueue& queue);
void disconnectClient();

// Runs a program to completion; returns its exit status (or -1) and its standard output.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};
RunResult runProgram(const std::vector<std::string>& argv, const std::string& input = {});

// The seed of a test's random choices: QINGLAN_TEST_SEED when set (to replay a run), else a new
// one. Printed either way, so that a failing run can be replayed.
unsigned testSeed();

// Stores `answer` in the response cache as the enciphered answer of `url`, as an earlier visit
// would have left it.
void storeAnswer(const std::string& url, const nlohmann::json& answer);

}  // namespace qltest
