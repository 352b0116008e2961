/*
 * Gives the single lesson-record list and looks records up in it by lesson id.
 */
#include "database/LessonPlayRecords.h"

namespace ql {

LessonPlayRecords& LessonPlayRecords::shared() {
    static LessonPlayRecords list;
    return list;
}

std::optional<PlayRecord> LessonPlayRecords::recordOfLesson(std::int32_t videoId) const {
    return firstWhere(&PlayRecord::currentPlayID, videoId);
}

bool LessonPlayRecords::containsLesson(const PlayRecord& record) const {
    // Compares only the lesson id, not the record's other fields.
    return recordOfLesson(record.currentPlayID).has_value();
}

}  // namespace ql
