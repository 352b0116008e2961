/*
 * Works out a bought lesson's download state, and queues or re-queues it, from three sources: the
 * video ids in the lesson's address, this account's row in LessonStore, and the file in the user's
 * download folder. stateOf checks these in that order. add writes the row to the store and then
 * appends it to the shared DownloadQueue. downloadAgain first removes the old row, through the
 * queue when the queue holds one, then calls add.
 */
#include "courses/CourseDownloads.h"

#include "database/LessonStore.h"
#include "download/DownloadQueue.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace ql {

namespace {

std::string accountId() { return Preferences::standard().stringForKey("True_userid"); }

// This user's row of the video, if any.
std::optional<DownloadRecord> ownRow(const VideoIds& ids) {
    const std::string user = accountId();
    // An account id that is not plain finds no row, so every lesson reads as None for it.
    if (!LessonDownload::isPlainId(user)) return std::nullopt;
    for (auto& row : LessonStore().downloadsOfVideo(ids.uid, ids.vid))
        if (row.userId == user) return row;
    return std::nullopt;
}

std::filesystem::path fileOf(const VideoIds& ids) {
    const auto folder = DownloadQueue::userFolder();
    // Without a user folder the empty path comes back, which is_regular_file rejects, so a
    // finished row reads as Missing.
    return folder.empty() ? folder : folder / (ids.vid + ".mp4");
}

}  // namespace

std::optional<VideoIds> CourseDownloads::idsOf(const CourseLesson& lesson) {
    return videoIdsOf(textOf(lesson.fileurl), AddressRule::MyCourse);
}

CourseDownloads::State CourseDownloads::stateOf(const CourseLesson& lesson) {
    const auto ids = idsOf(lesson);
    if (!ids) return State::None;
    const auto row = ownRow(*ids);
    if (!row) return State::None;
    // Any status but "2" counts as not finished.
    if (row->status != "2") return State::Queued;
    std::error_code ec;
    return std::filesystem::is_regular_file(fileOf(*ids), ec) ? State::Finished : State::Missing;
}

std::optional<std::filesystem::path> CourseDownloads::finishedFileOf(const CourseLesson& lesson) {
    if (stateOf(lesson) != State::Finished) return std::nullopt;
    // Finished implies idsOf gave ids, so this dereference has a value.
    return fileOf(*idsOf(lesson));
}

CourseDownloads::AddResult CourseDownloads::add(const CourseLesson& lesson, int classId) {
    const auto ids = idsOf(lesson);
    if (!ids) return AddResult::NoVideo;
    const std::string user = accountId();
    if (!LessonDownload::isPlainId(user)) return AddResult::NoAccount;
    const DownloadRecord record{user, ids->vid, ids->uid, textOf(lesson.lessionstitle), "0", "0", "0",
                                std::to_string(classId)};
    LessonStore store;
    if (!store.addDownload(record.uid, record.vid, record.userId, record.status, record.title, record.classid))
        return ownRow(*ids) ? AddResult::AlreadyQueued : AddResult::Failed;
    auto& queue = DownloadQueue::shared();
    if (auto row = DownloadQueue::makeRow(record)) queue.append(std::move(row));
    queue.startQueued();
    return AddResult::Added;
}

CourseDownloads::AddResult CourseDownloads::downloadAgain(const CourseLesson& lesson, int classId) {
    const auto ids = idsOf(lesson);
    if (!ids) return AddResult::NoVideo;
    const std::string user = accountId();
    if (!LessonDownload::isPlainId(user)) return AddResult::NoAccount;
    // What is left of the old copy goes as a deletion in the manager would take it.
    auto& queue = DownloadQueue::shared();
    const auto rows = queue.rows();
    // Rows are matched by vid alone.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->record().vid == ids->vid; });
    if (row != rows.end()) {
        if (queue.deleteDownload(**row) == DownloadQueue::Deletion::Failed) return AddResult::Failed;
    } else if (!LessonStore().deleteDownload(ids->uid, ids->vid, user)) {
        return AddResult::Failed;
    }
    return add(lesson, classId);
}

}  // namespace ql
