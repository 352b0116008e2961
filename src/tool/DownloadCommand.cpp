/*
 * Runs the `download` tool command: it takes four valued options, checks the ids, loads the
 * configuration, then runs a LessonDownload on a run loop made the main queue. Progress reports on
 * stderr, and its finished and failed callbacks quit the loop. The exit status is 0 only when
 * downloadFinished was called.
 */
#include "ToolCommands.h"

#include "download/LessonDownload.h"
#include "platform/AppConfig.h"
#include "platform/RunLoop.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace qltool {

namespace {

constexpr const char* kUsage =
    "usage: qinglan-tool download [--config FILE] --uid U --vid V --dir F\n"
    "  Downloads the lesson file of video id V (platform user id U) from the video host into F/V.mp4,\n"
    "  through F/temp/V.mp4, with a progress line. Run it again to resume an interrupted download.\n"
    "  Exit status 0 only when the whole file is in place, 1 when the download failed.\n";

class Progress : public ql::LessonDownload::Observer {
public:
    explicit Progress(ql::RunLoop& loop) : loop_(loop) {}
    bool finished = false;
    bool failed = false;

    void progressChanged(float fraction) override {
        // A terminal gets one line redrawn per 0.1 %; a log gets a line per 10 %.
        int step = static_cast<int>(fraction * (tty_ ? 1000 : 10));
        if (step == lastStep_) return;
        lastStep_ = step;
        std::fprintf(stderr, tty_ ? "\r%5.1f%%  %.2f/%.2f MB " : "%5.1f%%  %.2f/%.2f MB\n", fraction * 100.0,
                     fraction * total(), total());
    }
    void downloadFinished(ql::LessonDownload& engine) override {
        std::fprintf(stderr, "%s100.0%%  %.2f/%.2f MB\n", tty_ ? "\r" : "", engine.fileTotalSize(),
                     engine.fileTotalSize());
        finished = true;
        loop_.quit();
    }
    void downloadFailed(ql::LessonDownload& engine) override {
        std::fprintf(stderr, "\nqinglan-tool: download failed: %s\n", engine.lastError().c_str());
        failed = true;
        loop_.quit();
    }
    // Set after the engine exists, since the engine is built after this observer; until then
    // total() reports 0.
    ql::LessonDownload* engine = nullptr;

private:
    double total() const { return engine ? engine->fileTotalSize() : 0; }
    ql::RunLoop& loop_;
    // Decided once, when the observer is built, from whether stderr is a terminal.
    bool tty_ = ::isatty(2) != 0;
    int lastStep_ = -1;
};

}  // namespace

int download(const Args& args) {
    if (wantsHelp(args, kUsage)) return 0;
    std::string configPath, uid, vid, dir;
    for (size_t i = 0; i < args.size(); ++i) {
        // Every argument must be one of the four options followed by its value, so any positional
        // argument is refused; a repeated option keeps its last value.
        std::string* target = args[i] == "--config" ? &configPath
                              : args[i] == "--uid"  ? &uid
                              : args[i] == "--vid"  ? &vid
                              : args[i] == "--dir"  ? &dir
                                                    : nullptr;
        if (!target) return badArguments("unknown argument " + args[i], kUsage);
        if (i + 1 >= args.size()) return badArguments(args[i] + " needs a value", kUsage);
        *target = args[++i];
    }
    if (uid.empty() || vid.empty() || dir.empty()) return badArguments("--uid, --vid and --dir are needed", kUsage);
    // Both ids are checked before any configuration is loaded.
    if (!ql::LessonDownload::isPlainId(uid) || !ql::LessonDownload::isPlainId(vid))
        return badArguments("--uid and --vid are plain ids (letters and digits)", kUsage);

    if (!useConfiguration(configPath)) return 2;

    ql::RunLoop loop;
    ql::MainQueue::setMain(&loop);
    Progress progress(loop);
    ql::LessonDownload engine(uid, vid, dir);
    progress.engine = &engine;
    engine.setObserver(&progress);
    engine.startLoad();
    // Returns only when an observer callback quits the loop; unlike `call`, there is no time
    // limit.
    loop.run();
    ql::MainQueue::setMain(nullptr);
    return progress.finished ? 0 : 1;
}

}  // namespace qltool
