#pragma once
// The last-studied record of each course (category 2), keyed by the course id, one list per process.

#include "database/PlayRecords.h"

namespace ql {

class CourseStudyRecords : public PlayRecords {
public:
    static constexpr std::int32_t kCategory = 2;

    // The one list, made (database opened, records loaded) on first use.
    static CourseStudyRecords& shared();

private:
    CourseStudyRecords() : PlayRecords(kCategory, &PlayRecord::classId) {}
};

}  // namespace ql
