// The settings screen's cache size: the bytes of a response cache of 10 000 entries, as
// ResponseCache::totalBytes() counts them, against `du -sb` of the same folder (a process of its
// own, as a user would run it). Ours should stay within 1.5 times du.

#include "api/ResponseCache.h"
#include "platform/AppConfig.h"
#include "platform/SandboxPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <string>

namespace {

// A scratch data folder, removed at exit.
struct ScratchHome {
    std::filesystem::path path;
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qinglan-cache-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A cache of 10 000 stored answers of 1 to 4 KB, made once.
const std::filesystem::path& cacheFolder() {
    static ScratchHome home;
    static const std::filesystem::path folder = [] {
        ql::AppConfig config = ql::AppConfig::current();
        config.dataDir = home.path.string();
        ql::AppConfig::setCurrent(config);
        ql::paths::prepare();
        for (int i = 0; i < 10000; ++i) {
            ql::CacheEntry entry;
            entry.url = "http://127.0.0.1:8701/API/qlmobile/consult.php?p=" + std::to_string(i);
            entry.response.url = entry.url;
            entry.response.status = 200;
            entry.response.body = std::string(1024 + (i * 37) % 3072, 'a' + i % 26);
            ql::ResponseCache::storeEntry(entry);
        }
        return ql::paths::responseCache();
    }();
    return folder;
}

void OursTotalBytes(benchmark::State& state) {
    cacheFolder();
    for (auto _ : state) benchmark::DoNotOptimize(ql::ResponseCache::totalBytes());
}
BENCHMARK(OursTotalBytes)->Unit(benchmark::kMillisecond);

void DuDashSb(benchmark::State& state) {
    const std::string command = "du -sb '" + cacheFolder().string() + "' > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(DuDashSb)->Unit(benchmark::kMillisecond);

}  // namespace
