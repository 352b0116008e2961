/*
 * Keeps the logged-in account's lesson downloads as slots sorted by store id, each making its
 * DownloadRow, with a LessonDownload engine in the account's cache folder, only when first asked
 * for. user_ names the account whose rows are held; methods compare it with the account now in
 * preferences, and takeOver or restore drop another account's rows before working. Adding writes
 * the store first, then fills a slot and starts every made row; removing takes the files, then the
 * store entry. Automatic downloads carry a separate mark that a request by hand removes, and
 * changes and progress reach listeners held weakly.
 */
#include "download/LessonDownloads.h"

#include "courses/LessonPlayback.h"
#include "courses/PlainId.h"
#include "database/AutomaticDownloads.h"
#include "database/DownloadCourses.h"
#include "database/LessonPlayRecords.h"
#include "database/LessonStore.h"
#include "platform/Preferences.h"
#include "platform/SandboxPaths.h"
#include "protocol/NetworkType.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ql {

namespace {

// Read afresh on each call, so a login or logout since the last call shows at once; comparing it
// with user_ is how the methods below notice a change of account.
std::string accountId() { return Preferences::standard().stringForKey("True_userid"); }

}  // namespace

// The network subscription passes each new network type to every made row through networkChanged.
LessonDownloads::LessonDownloads()
    : network_(NotificationCenter::defaultCenter().addObserver(
          NetworkType::kChangedNotification, [this](const Notification& n) { networkChanged(n.objectText); })),
      // A lesson play ended: an automatic download of a lesson now studied to its end is noted as
      // such, since the play records it was read from go at the next start.
      played_(NotificationCenter::defaultCenter().addObserver(LessonPlayback::kPlayedNotification, [this](const Notification&) {
          // Nothing is marked when no rows are held or they belong to another account than the one
          // logged in now.
          if (user_.empty() || user_ != accountId()) return;
          for (const auto& mark : AutomaticDownloads::of(user_)) {
              // Marks already studied are skipped, so markStudied is called only for unstudied
              // lessons whose play record says the play finished.
              if (mark.studied) continue;
              const auto record = LessonPlayRecords::shared().recordOfLesson(mark.lessonId);
              if (record && record->isPlayFinished) AutomaticDownloads::markStudied(user_, mark.lessonId);
          }
      })) {}

LessonDownloads& LessonDownloads::shared() {
    static LessonDownloads shared;  // made once, thread-safely
    return shared;
}

// Empty when the account id is not plain (for example when nobody is logged in); makeRow, adopt
// and restore treat that as no account.
std::filesystem::path LessonDownloads::userFolder() {
    const std::string user = accountId();
    if (!isPlainId(user)) return {};
    return paths::caches() / user;
}

// Null when there is no account folder. The automatic flag comes from automatic_, and both
// callbacks go through shared() instead of capturing this; the progress one keeps its own copy of
// the ids so listeners learn which video moved.
std::shared_ptr<DownloadRow> LessonDownloads::makeRow(const DownloadRecord& record) const {
    auto folder = userFolder();
    if (folder.empty()) return nullptr;  // an engine without a folder would work in the current one
    auto engine = std::make_unique<LessonDownload>(record.uid, record.vid, std::move(folder));
    auto row = std::make_shared<DownloadRow>(std::move(engine), record);
    row->setAutomatic(automatic_.contains(record.vid));
    row->onStatusChanged = [] { shared().changed(); };
    row->onProgress = [ids = VideoIds{record.uid, record.vid}] { shared().progressed(ids); };
    return row;
}

// Lazy: a made row is returned as it is. A given record is used directly, else the store is asked
// by slot id; when neither yields a row the slot stays empty and null comes back.
std::shared_ptr<DownloadRow> LessonDownloads::fill(Slot& slot, const DownloadRecord* record) const {
    if (slot.row) return slot.row;
    if (record) {
        slot.row = makeRow(*record);
    } else if (auto stored = LessonStore().downloadById(slot.id)) {
        slot.row = makeRow(*stored);
    }
    return slot.row;
}

// An index out of range gives null, as does a slot whose row cannot be made.
std::shared_ptr<DownloadRow> LessonDownloads::rowAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return fill(slots_[static_cast<size_t>(index)]);
}

// slots_ stays sorted by id ascending, so a binary search finds the slot and a missing id is
// inserted at its place: with ids 3, 7, 9, id 5 goes before 7. classId is used only for a new
// slot. An insert may move the vector, so a reference returned earlier is good only until the next
// insert.
LessonDownloads::Slot& LessonDownloads::slotFor(std::int64_t id, const std::string& classId) const {
    auto slot = std::lower_bound(slots_.begin(), slots_.end(), id, [](const Slot& s, std::int64_t i) { return s.id < i; });
    if (slot == slots_.end() || slot->id != id) slot = slots_.insert(slot, Slot{id, nullptr, classId});
    return *slot;
}

// Matched by row identity; -1 when no slot holds this row, as after remove.
int LessonDownloads::indexOf(const DownloadRow* row) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].row.get() == row) return static_cast<int>(i);
    return -1;
}

// Makes every row still unmade, reading each from the store; rows that cannot be made are left
// out, so positions in the result need not match slot indexes.
LessonDownloads::Rows LessonDownloads::rows() const {
    Rows all;
    for (int i = 0; i < count(); ++i)
        if (auto row = rowAt(i)) all.push_back(std::move(row));
    return all;
}

// Counts only rows already made, not all slots.
int LessonDownloads::madeCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.row != nullptr; }));
}

// A copy of the pointers, so callers may loop over it while slots_ changes or a row is erased.
LessonDownloads::Rows LessonDownloads::madeRows() const {
    Rows made;
    for (const auto& slot : slots_)
        if (slot.row) made.push_back(slot.row);
    return made;
}

std::shared_ptr<DownloadRow> LessonDownloads::rowOf(const VideoIds& ids) const {
    // The rows are the user's who was logged in when they were read: another user sees none.
    if (user_ != accountId()) return nullptr;
    // One row per video: a row whose vid matches but whose uid differs gives null instead of
    // searching on.
    for (const auto& slot : slots_)
        if (slot.row && slot.row->record().vid == ids.vid) return slot.row->record().uid == ids.uid ? slot.row : nullptr;
    // Not made yet: the database knows whether the user has it, and where it stands in the list.
    auto stored = LessonStore().userDownloadOfVideo(ids.vid);
    // Found in the store but not yet among the slots: slotFor adds the slot at its place by id.
    if (!stored || stored->record.uid != ids.uid) return nullptr;
    return fill(slotFor(stored->id, stored->record.classid), &stored->record);
}

LessonDownloads::State LessonDownloads::state(const VideoIds& ids) const {
    const auto row = rowOf(ids);
    if (!row) return State::None;
    switch (row->state()) {
    case DownloadStatus::Queued: return State::Queued;
    case DownloadStatus::Downloading: return State::Downloading;
    case DownloadStatus::Paused: return State::Paused;
    case DownloadStatus::Failed: return State::Failed;
    case DownloadStatus::Finished: break;
    }
    std::error_code ec;
    // A finished row whose file has since gone from disk counts as Missing, not Finished.
    return std::filesystem::is_regular_file(row->finishedFile(), ec) ? State::Finished : State::Missing;
}

std::optional<std::filesystem::path> LessonDownloads::fileOf(const VideoIds& ids) const {
    if (state(ids) != State::Finished) return std::nullopt;
    // The first rowOf, inside state, made the row, so this second call finds it among the slots.
    return rowOf(ids)->finishedFile();
}

LessonDownloads::AddResult LessonDownloads::add(const VideoIds& ids, const std::string& title,
                                                const std::string& classId) {
    return addRow(ids, title, classId, false);
}

LessonDownloads::AddResult LessonDownloads::addAutomatic(const VideoIds& ids, const std::string& title,
                                                         const std::string& classId, std::int32_t lessonId,
                                                         std::uint64_t bytes) {
    // Checked before anything is marked, since the mark is written to the store before the row
    // exists.
    if (!isPlainId(ids.uid) || !isPlainId(ids.vid)) return AddResult::NoVideo;
    const std::string user = accountId();
    if (!isPlainId(user)) return AddResult::NoAccount;
    if (rowOf(ids)) return AddResult::AlreadyQueued;
    // Marked first: a row that appeared unmarked would be the user's, never removed again.
    if (!AutomaticDownloads::add(user, {ids.vid, lessonId, bytes})) return AddResult::Failed;
    // takeOver comes before the insert because readUserExtras clears automatic_; the other order
    // would lose this vid.
    takeOver(user);
    automatic_.insert(ids.vid);
    const AddResult added = addRow(ids, title, classId, true);
    // Any result but Added undoes the mark, so no automatic mark stays without its row.
    if (added != AddResult::Added) {
        AutomaticDownloads::remove(user, ids.vid);
        automatic_.erase(ids.vid);
    }
    return added;
}

LessonDownloads::AddResult LessonDownloads::addRow(const VideoIds& ids, const std::string& title,
                                                   const std::string& classId, bool automatic) {
    if (!isPlainId(ids.uid) || !isPlainId(ids.vid)) return AddResult::NoVideo;
    const std::string user = accountId();
    if (!isPlainId(user)) return AddResult::NoAccount;
    if (auto row = rowOf(ids)) {
        // Asked for by hand: the user's own from now on.
        if (!automatic && row->isAutomatic() && AutomaticDownloads::remove(user, ids.vid)) {
            automatic_.erase(ids.vid);
            row->setAutomatic(false);
            changed();
        }
        return AddResult::AlreadyQueued;
    }
    const DownloadRecord record{user, ids.vid, ids.uid, title, DownloadStatus::Queued, "0", "0", classId};
    LessonStore store;
    if (!store.addDownload(record.uid, record.vid, record.userId, record.status, record.title, record.classid))
        return AddResult::Failed;
    // After the store write, so rows of another account go before this account's slot is inserted.
    takeOver(user);
    // The store is read back for the new entry's id, which fixes the slot's place; when it cannot
    // be read no slot is made now, yet the result is still Added.
    if (auto stored = store.userDownloadOfVideo(record.vid)) fill(slotFor(stored->id, classId), &record);
    changed();
    // Starts every made row, the new one among them.
    resumeDownloading();
    return AddResult::Added;
}

bool LessonDownloads::isAutomatic(const DownloadRow& row) const { return row.isAutomatic(); }

// Empty when the held rows are not the logged-in account's; marks whose video has no stored
// download are skipped, and each one found gets its row made.
std::vector<LessonDownloads::Automatic> LessonDownloads::automaticDownloads() const {
    std::vector<Automatic> found;
    if (user_ != accountId() || user_.empty()) return found;
    for (const auto& mark : AutomaticDownloads::of(user_)) {
        auto stored = LessonStore().userDownloadOfVideo(mark.vid);
        if (!stored) continue;
        if (auto row = fill(slotFor(stored->id, stored->record.classid), &stored->record))
            found.push_back({row, mark.lessonId, mark.bytes, mark.studied});
    }
    return found;
}

// Groups slots by class id in order of first appearance: slots of classes A, B, A give A with
// indexes 0 and 2, then B with 1. A made row counts as finished by its state, an unmade one by the
// finished flag read from the store.
std::vector<LessonDownloads::Course> LessonDownloads::courses() const {
    std::vector<Course> courses;
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        auto [it, isNew] = at.try_emplace(slot.classId, courses.size());
        if (isNew) {
            auto title = courseTitles_.find(slot.classId);
            courses.push_back({slot.classId, title == courseTitles_.end() ? std::string() : title->second, {}, 0});
        }
        Course& course = courses[it->second];
        course.indexes.push_back(static_cast<int>(i));
        if (slot.row ? slot.row->state() == DownloadStatus::Finished : slot.finished) ++course.finished;
    }
    return courses;
}

void LessonDownloads::nameCourse(const std::string& classId, const std::string& title) {
    const std::string user = accountId();
    // Rows of another account leave the cache alone, and then the title is written to the store
    // even if it is unchanged.
    if (!isPlainId(user) || title.empty()) return;
    if (user_ == user) {
        auto& known = courseTitles_[classId];
        if (known == title) return;
        known = title;
    }
    DownloadCourses::name(user, classId, title);
}

// Both sets belong to user_, and both are emptied before reading, so nothing of an earlier account
// stays.
void LessonDownloads::readUserExtras() {
    automatic_.clear();
    courseTitles_.clear();
    if (user_.empty()) return;
    for (auto& mark : AutomaticDownloads::of(user_)) automatic_.insert(std::move(mark.vid));
    courseTitles_ = DownloadCourses::of(user_);
}

LessonDownloads::AddResult LessonDownloads::addAgain(const VideoIds& ids, const std::string& title,
                                                     const std::string& classId) {
    if (!isPlainId(ids.uid) || !isPlainId(ids.vid)) return AddResult::NoVideo;
    if (!isPlainId(accountId())) return AddResult::NoAccount;
    // What is left of the old copy goes as a deletion in the manager would take it.
    if (auto row = rowOf(ids); row && remove(*row) == Deletion::Failed) return AddResult::Failed;
    return add(ids, title, classId);
}

LessonDownloads::Deletion LessonDownloads::remove(DownloadRow& row) {
    LessonDownload& engine = row.download();
    const bool wasRunning = engine.isRunning();
    // Files first: the store entry is deleted only when no file stayed, so an entry never vanishes
    // while its file remains.
    const auto files = engine.removeFiles();
    const DownloadRecord& record = row.record();
    const bool unstored = files != LessonDownload::FileRemoval::Failed &&
                          LessonStore().deleteDownload(record.uid, record.vid, accountId());
    if (!unstored) {
        // On failure a download that was running before is started again, so the failed removal
        // leaves it as it was.
        if (wasRunning) engine.startLoad();
        return Deletion::Failed;
    }
    if (row.isAutomatic()) {
        AutomaticDownloads::remove(accountId(), record.vid);
        automatic_.erase(record.vid);
    }
    row.pause();  // no retry of it comes later
    // The slot is erased last; the row may then be freed, so nothing below uses it.
    std::erase_if(slots_, [&row](const Slot& s) { return s.row.get() == &row; });
    changed();
    return files == LessonDownload::FileRemoval::Removed ? Deletion::RemovedFiles : Deletion::NothingOnDisk;
}

// Rows not made yet are paused or finished: nothing of theirs runs by itself.
void LessonDownloads::resumeDownloading() {
    // Each made row's start() decides for itself whether it runs.
    for (const auto& row : madeRows()) row->start();
}

void LessonDownloads::networkChanged(const std::string& type) {
    // A row may go while others are told.
    for (const auto& row : madeRows()) row->networkChanged(type);
}

void LessonDownloads::restore() {
    // Rows of the same user already made (a lesson queued meanwhile) stay as they are.
    if (user_ != accountId()) dropAll();
    user_ = accountId();
    if (userFolder().empty()) return dropAll();
    readUserExtras();
    LessonStore store;
    // Made rows are set aside, the slots rebuilt in store order, and each made row put back under
    // its id; slotFor inserts a slot for one the new list lacks.
    std::vector<Slot> made = std::move(slots_);
    slots_.clear();
    for (auto& entry : store.userDownloadList()) slots_.push_back({entry.id, nullptr, std::move(entry.classid), entry.finished});
    for (auto& old : made)
        if (old.row) slotFor(old.id, old.classId).row = std::move(old.row);
    // Rows the store says should run are made here so that resumeDownloading starts them.
    for (const auto& stored : store.userDownloadsToRun()) fill(slotFor(stored.id), &stored.record);
    changed();
    resumeDownloading();
}

void LessonDownloads::dropAll() {
    for (const auto& row : madeRows()) {
        // Unhooked before pausing, so stopping many rows does not set off one change each; a
        // single change follows when any slot was held.
        row->onStatusChanged = nullptr;
        row->pause();
    }
    const bool had = !slots_.empty();
    slots_.clear();
    user_.clear();
    automatic_.clear();
    courseTitles_.clear();
    if (had) changed();
}

void LessonDownloads::takeOver(const std::string& user) {
    // Same account: its rows and marks are kept untouched.
    if (user_ == user) return;
    // Rows left from another user (a login without a logout) stop and go.
    dropAll();
    user_ = user;
    readUserExtras();
}

// Makes a row for a record already in the store; a slot that already has a row returns it, and the
// given record is not used.
std::shared_ptr<DownloadRow> LessonDownloads::adopt(const DownloadRecord& record) {
    if (userFolder().empty()) return nullptr;
    takeOver(accountId());
    auto stored = LessonStore().userDownloadOfVideo(record.vid);
    if (!stored) return nullptr;
    Slot& slot = slotFor(stored->id, stored->record.classid);
    if (slot.row) return slot.row;
    auto row = fill(slot, &record);
    changed();
    return row;
}

ObserverToken LessonDownloads::listen(std::function<void()> listener) {
    // The list keeps only weak references (changed locks them), so a listener is called only while
    // something else, such as the returned token, still holds it.
    auto shared = std::make_shared<std::function<void()>>(std::move(listener));
    listeners_.push_back(shared);
    return ObserverToken(shared);
}

int LessonDownloads::percentOf(const VideoIds& ids) const {
    const auto row = rowOf(ids);
    if (!row) return 0;
    double share = row->currentSize();
    // A running engine's fraction wins; without one, stored sizes are used: total "200" and
    // current "50" give 0.25, so 25.
    if (share <= 0) {
        // Not running in this run: what the stored sizes say.
        const double total = std::atof(row->record().filetotalsize.c_str());
        share = total > 0 ? std::atof(row->record().currentsize.c_str()) / total : 0;
    }
    return std::clamp(static_cast<int>(share * 100), 0, 100);
}

ObserverToken LessonDownloads::listenProgress(std::function<void(const VideoIds&)> listener) {
    auto shared = std::make_shared<std::function<void(const VideoIds&)>>(std::move(listener));
    progressListeners_.push_back(shared);
    return ObserverToken(shared);
}

void LessonDownloads::progressed(const VideoIds& ids) {
    // Called on a copy so listeners may be added or dropped during the calls; expired ones are
    // pruned afterwards.
    const auto listeners = progressListeners_;
    for (const auto& weak : listeners)
        if (auto listener = weak.lock()) (*listener)(ids);
    std::erase_if(progressListeners_, [](const auto& w) { return w.expired(); });
}

void LessonDownloads::changed() {
    // Listeners may come and go while being told.
    const auto listeners = listeners_;
    for (const auto& weak : listeners)
        if (auto listener = weak.lock()) (*listener)();
    std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
}

std::string freeSpaceText(std::uint64_t freeBytes) {
    // Whole units, rounded down: 1610612736 bytes give "1 GB"; exactly 1073741824 bytes is not
    // above the limit and gives "1024 MB".
    if (freeBytes > 1073741824ULL) return std::to_string(freeBytes / 1073741824ULL) + " GB";
    return std::to_string(freeBytes / 1048576ULL) + " MB";
}

std::string totalSpaceText(std::uint64_t totalBytes) {
    char buf[32];
    // Two decimals in GiB: 68719476736 bytes give "64.00 GB".
    std::snprintf(buf, sizeof buf, "%0.2f GB", static_cast<double>(totalBytes) / 1024 / 1024 / 1024);
    return buf;
}

}  // namespace ql
