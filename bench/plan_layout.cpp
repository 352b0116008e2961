// Lays a study plan of 10 courses × 200 lessons (30 to 90 minutes each, a fifth of them studied,
// a few today) over the days up to an exam four months away, as the plan's owner does each time
// a screen asks; prints the milliseconds of each of --runs layings, one a line.

#include "study/PlanLayout.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int runs = 21;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);

    ql::PlanInput input;
    input.today = *ql::PlanDays::parse("2026-12-13");
    input.exam = input.today + std::chrono::days(120);
    input.minutesPerDay = 240;
    std::int32_t id = 1;
    for (int c = 0; c < 10; ++c) {
        ql::PlanCourse course{10000 + c, "课程" + std::to_string(c), {}};
        for (int l = 0; l < 200; ++l, ++id) {
            course.lessons.push_back({course.classId, id, "第" + std::to_string(l + 1) + "课：讲解与练习", 30 + (id * 37) % 61});
            if (id % 5 == 0) input.doneBeforeToday.insert(id);
            if (id % 97 == 0) input.doneToday.insert(id);
        }
        input.courses.push_back(std::move(course));
    }
    std::size_t laid = 0;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const ql::PlanLayout layout = ql::layPlan(input);
        const auto end = std::chrono::steady_clock::now();
        laid += layout.days.size();
        std::printf("%.3f\n", std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::fprintf(stderr, "days laid: %zu\n", laid / static_cast<std::size_t>(runs > 0 ? runs : 1));
    return 0;
}
