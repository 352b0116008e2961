// The size check of a whole-course download against a running qinglan-service, timed from its
// start until it is ready to ask: every page of the course's lessons listed, then each lesson's
// file sized with HEAD requests (at most four at once) and the free space read.
//
//   qinglan_course_size --config CLIENT.json --user ID --course ID
// Prints "<ms> <lessons> <bytes>".

#include "CoreRun.h"

#include "download/CourseDownload.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace ql;

int main(int argc, char** argv) {
    std::string config, user, course;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--config") config = argv[i + 1];
        else if (a == "--user") user = argv[i + 1];
        else if (a == "--course") course = argv[i + 1];
    }
    if (config.empty() || user.empty() || course.empty()) {
        std::fprintf(stderr, "usage: qinglan_course_size --config CLIENT.json --user ID --course ID\n");
        return 2;
    }
    if (!useClientConfiguration(config, "qinglan_course_size")) return 2;
    Preferences::standard().setObject("True_userid", user);
    RunLoop loop;
    MainQueue::setMain(&loop);

    using Stage = CourseDownload::Stage;
    const auto started = std::chrono::steady_clock::now();
    CourseDownload check(std::stoi(user), std::stoi(course), "", [] {});
    loop.runUntil([&] { return check.stage() != Stage::Listing && check.stage() != Stage::Sizing; }, std::chrono::seconds(60));
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("%.1f %d %llu\n", ms, check.lessonCount(), static_cast<unsigned long long>(check.totalBytes()));
    MainQueue::setMain(nullptr);
    return check.stage() == Stage::Ready ? 0 : 1;
}
