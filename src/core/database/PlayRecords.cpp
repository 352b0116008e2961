/*
 * Mirrors the rows of one play-record category in records_: every change is written through store_
 * first, and the list is touched only when that write succeeds, so a failed write leaves list and
 * table as they were. Records are matched by the int field that key_ points to.
 */
#include "database/PlayRecords.h"

#include "database/LocalDatabase.h"

#include <algorithm>

namespace ql {

PlayRecords::PlayRecords(std::int32_t category, Key key) : category_(category), key_(key) {
    // The shared handle is opened before the store first reads; its result is not needed here.
    LocalDatabase::shared();
    records_ = store_.playRecordsOfCategory(category_);
}

void PlayRecords::eraseKey(std::int32_t value) {
    std::erase_if(records_, [&](const PlayRecord& r) { return r.*key_ == value; });
}

bool PlayRecords::addPlayRecord(PlayRecord record) {
    if (!store_.savePlayRecord(record, category_)) return false;
    eraseKey(record.*key_);
    // Inserted at the front after every record of the same key is erased, so the list stays newest
    // first and the added record replaces the older one.
    records_.insert(records_.begin(), std::move(record));
    return true;
}

bool PlayRecords::removePlayRecord(const PlayRecord& record) {
    if (!store_.removePlayRecord(record, category_)) return false;
    eraseKey(record.*key_);
    return true;
}

bool PlayRecords::removeAll() {
    if (!store_.removePlayRecordsOfCategory(category_)) return false;
    records_.clear();
    return true;
}

std::optional<PlayRecord> PlayRecords::firstWhere(Key field, std::int32_t value) const {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const PlayRecord& r) { return r.*field == value; });
    if (it == records_.end()) return std::nullopt;
    return *it;
}

std::optional<PlayRecord> PlayRecords::recordOfCourse(std::int32_t classId) const {
    return firstWhere(&PlayRecord::classId, classId);
}

bool PlayRecords::containsCourse(const PlayRecord& record) const {
    return recordOfCourse(record.classId).has_value();
}

}  // namespace ql
