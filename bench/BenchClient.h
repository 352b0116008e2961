#pragma once
// What the screen benchmarks share: `PROGRAM --config CLIENT.json` points the client core at a
// running qinglan-service's configuration, with its data folder prepared, and the Qt loop as the
// main queue. Made after the QApplication; ok() is false (and the usage or the error said) when
// the arguments or the configuration are not right.

#include "kit/QtMainQueue.h"
#include "platform/AppConfig.h"
#include "platform/MainQueue.h"
#include "platform/SandboxPaths.h"

#include <cstdio>
#include <string>

class BenchClient {
public:
    BenchClient(int argc, char** argv, const char* program) {
        if (argc != 3 || std::string(argv[1]) != "--config") {
            std::fprintf(stderr, "usage: %s --config CLIENT.json\n", program);
            return;
        }
        std::string error;
        auto config = ql::AppConfig::load(argv[2], &error);
        if (!config) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return;
        }
        ql::AppConfig::setCurrent(*config);
        ql::paths::prepare();
        ql::MainQueue::setMain(&queue_);
        ok_ = true;
    }
    ~BenchClient() {
        if (ok_) ql::MainQueue::setMain(nullptr);
    }
    BenchClient(const BenchClient&) = delete;
    BenchClient& operator=(const BenchClient&) = delete;

    bool ok() const { return ok_; }

private:
    qlgui::QtMainQueue queue_;
    bool ok_ = false;
};
