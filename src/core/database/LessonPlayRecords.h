#pragma once
// The play records of lessons (category 1), keyed by the lesson id, one list per process.

#include "database/PlayRecords.h"

namespace ql {

class LessonPlayRecords : public PlayRecords {
public:
    static constexpr std::int32_t kCategory = 1;

    // The one list, made (database opened, records loaded) on first use.
    static LessonPlayRecords& shared();

    std::optional<PlayRecord> recordOfLesson(std::int32_t videoId) const;
    bool containsLesson(const PlayRecord& record) const;

private:
    LessonPlayRecords() : PlayRecords(kCategory, &PlayRecord::currentPlayID) {}
};

}  // namespace ql
