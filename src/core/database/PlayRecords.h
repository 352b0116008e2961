#pragma once
// An in-memory list of the play records of one category, kept in step with the table: a record
// enters or leaves the list only when its row was written. Newest first once records are stored.

#include "database/LessonStore.h"
#include "database/PlayRecord.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ql {

class PlayRecords {
public:
    PlayRecords(const PlayRecords&) = delete;
    PlayRecords& operator=(const PlayRecords&) = delete;

    std::int32_t category() const { return category_; }
    LessonStore& store() { return store_; }
    const std::vector<PlayRecord>& records() const { return records_; }

    // Stores the record; when stored, it replaces the record of the same key at the front.
    bool addPlayRecord(PlayRecord record);
    // Deletes the record's row; when deleted, drops the record of the same key from the list.
    bool removePlayRecord(const PlayRecord& record);
    // Deletes the whole category; when deleted, empties the list.
    bool removeAll();

    std::optional<PlayRecord> recordOfCourse(std::int32_t classId) const;
    bool containsCourse(const PlayRecord& record) const;

protected:
    using Key = std::int32_t PlayRecord::*;
    // Opens the database and loads the category's records.
    PlayRecords(std::int32_t category, Key key);
    ~PlayRecords() = default;

    std::optional<PlayRecord> firstWhere(Key field, std::int32_t value) const;

private:
    void eraseKey(std::int32_t value);

    std::int32_t category_;
    Key key_;
    LessonStore store_;
    std::vector<PlayRecord> records_;
};

}  // namespace ql
