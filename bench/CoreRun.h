#pragma once
// What the core-only benchmark runs share: the client configuration (a running qinglan-service's)
// made current, with its data folder prepared. False, with the error said, when it does not load.

#include "platform/AppConfig.h"
#include "platform/SandboxPaths.h"

#include <cstdio>
#include <string>

inline bool useClientConfiguration(const std::string& file, const char* program) {
    std::string error;
    auto loaded = ql::AppConfig::load(file, &error);
    if (!loaded) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return false;
    }
    ql::AppConfig::setCurrent(*loaded);
    ql::paths::prepare();
    return true;
}
