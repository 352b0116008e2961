/*
 * Gives the single course-record list, a function-local static made on the first call.
 */
#include "database/CourseStudyRecords.h"

namespace ql {

CourseStudyRecords& CourseStudyRecords::shared() {
    static CourseStudyRecords list;
    return list;
}

}  // namespace ql
