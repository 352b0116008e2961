#include "download/LessonDownload.h"

#include "courses/PlainId.h"
#include "courses/VideoIds.h"
#include "platform/FileUtil.h"
#include "platform/MainQueue.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ql {

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr const char* kNotAVideo = "the server's answer is not an MP4 video";

// A file that cannot be written: out of room, or another reason.
DownloadFailure fileFailure(int error) {
    return error == ENOSPC || error == EDQUOT ? DownloadFailure::DiskFull : DownloadFailure::Storage;
}

std::optional<uint64_t> parseNumber(std::string_view s) {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

struct ContentRange {
    std::optional<uint64_t> first, last, total;  // "bytes a-b/t" or "bytes */t"
};

std::optional<ContentRange> parseContentRange(std::string_view v) {
    if (!v.starts_with("bytes ")) return std::nullopt;
    v.remove_prefix(6);
    auto slash = v.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    ContentRange r;
    r.total = parseNumber(v.substr(slash + 1));
    auto range = v.substr(0, slash);
    if (range != "*") {
        auto dash = range.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        r.first = parseNumber(range.substr(0, dash));
        r.last = parseNumber(range.substr(dash + 1));
        if (!r.first || !r.last) return std::nullopt;
    }
    return r;
}

const std::string* header(const HttpResponseHead& head, std::string_view name) {
    for (const auto& [k, v] : head.headers) {
        if (k.size() == name.size() && strncasecmp(k.c_str(), name.data(), name.size()) == 0) return &v;
    }
    return nullptr;
}

// What names this version of the file in an If-Range: its entity tag when that is strong, else its
// modification date; empty when the answer has neither. A weak tag never does: it may stay the
// same while the bytes change, so it cannot vouch for a range of them.
std::string rangeValidator(const HttpResponseHead& head) {
    if (auto tag = header(head, "ETag"); tag && tag->size() >= 2 && tag->front() == '"' && tag->back() == '"')
        return *tag;
    if (auto date = header(head, "Last-Modified")) return *date;
    return {};
}

}  // namespace

// The transfer of one start, on the I/O thread. It decides from the answer's head whether the
// body continues the partial file, and writes it there; it never moves the file itself. The
// partial file is changed only once the body has shown itself to be what was asked for, so an
// error page never replaces what was downloaded before. With the first bytes it writes, it keeps
// the answer's validator beside the partial file (see keepValidator).
class LessonDownload::Transfer : public HttpStreamHandler, public std::enable_shared_from_this<Transfer> {
public:
    Transfer(LessonDownload* engine, std::weak_ptr<bool> alive, unsigned generation, std::string kept,
             uint64_t offset, int restartsLeft)
        : download_(engine), alive_(std::move(alive)), generation_(generation), partial_(engine->partialPath()),
          validatorFile_(engine->validatorPath()), kept_(std::move(kept)), offset_(offset),
          restartsLeft_(restartsLeft), queue_(MainQueue::main()) {}
    ~Transfer() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void onResponse(const HttpResponseHead& head) override {
        answered_ = rangeValidator(head);
        if ((head.status == 200 || head.status == 206) && head.mimeType.starts_with("text/")) {
            failWith(DownloadFailure::Server, "the server sent " + head.mimeType + " instead of the lesson's video");
        } else if (head.status == 206 && namesAnotherVersion(head)) {
            // A server that ignores If-Range answers the range of the file it has now, which is
            // not the one the partial file began: start again.
            restartFromZero_ = true;
        } else if (head.status == 206) {
            acceptRange(head);
        } else if (head.status == 200) {
            if (offset_ > 0) {
                // The server ignores ranges, or the file changed since the partial file was begun
                // (If-Range): what it sends starts at byte 0, so appending it would corrupt the
                // file. Start again from zero.
                restartFromZero_ = true;
            } else {
                total_ = head.contentLength.value_or(0);
                accepted_ = true;
            }
        } else if (head.status == 416) {
            // Only "bytes */N" states the size; anything else says nothing about the partial file.
            auto range = header(head, "Content-Range");
            auto parsed = range ? parseContentRange(*range) : std::nullopt;
            const bool sized = parsed && !parsed->first && parsed->total;
            // A partial file at or past the end the server states cannot be trusted to be this
            // file: start again rather than call it finished.
            if (sized && offset_ >= *parsed->total) restartFromZero_ = true;
            else failWith(DownloadFailure::Server, "the server refused to resume at byte " + std::to_string(offset_));
        } else {
            // A lesson the host does not have stays missing however often it is asked for.
            const bool missing = head.status == 404 || head.status == 410;
            failWith(missing ? DownloadFailure::Missing : DownloadFailure::Server,
                     "the server answered HTTP " + std::to_string(head.status));
        }
        if (accepting() && total_ > 0) {
            // The share already present is reported first, on its own: a resume at 40 % starts
            // at 0.4, whatever arrives before the main queue gets to it.
            const auto share = static_cast<float>(static_cast<double>(offset_) / static_cast<double>(total_));
            lastPermille_ = static_cast<int>(share * 1000);
            post([total = static_cast<float>(total_ / kMB), share](LessonDownload& e, unsigned g) {
                e.onHead(g, total);
                e.onProgress(g, share);
            });
        }
    }

    bool onData(std::string_view chunk) override {
        if (!accepting()) return false;
        if (total_ > 0 && offset_ + received_ + chunk.size() > total_) {
            failWith(DownloadFailure::Server, "the server sent more bytes than the file holds");
            return false;
        }
        received_ += chunk.size();
        if (fd_ < 0) {
            // A file from its start must begin with an MP4 box header ("ftyp" at bytes 4-7).
            if (offset_ == 0) {
                opening_.append(chunk);
                if (opening_.size() < kFileTypeEnd) return true;
                if (opening_.compare(4, 4, "ftyp") != 0) {
                    failWith(DownloadFailure::Server, kNotAVideo);
                    return false;
                }
                chunk = opening_;
            }
            if (!openPartial() || !keepValidator()) return false;
        }
        if (!writeAll(chunk)) return false;
        opening_.clear();
        reportProgress();
        return true;
    }

    void onEnd(const HttpStreamEnd& end) override {
        bool complete = false;
        if (end.error && !restartFromZero_) failWith(DownloadFailure::Network, end.error->message);
        if (error_.empty() && !restartFromZero_) {
            if (total_ == 0) failWith(DownloadFailure::Server, "the server did not say how large the file is");
            else if (offset_ + received_ != total_)
                failWith(DownloadFailure::Network, "the transfer ended before the whole file arrived");
            else if (fd_ < 0) failWith(DownloadFailure::Server, kNotAVideo);  // fewer bytes than an MP4 box header
            else complete = true;
        }
        if (fd_ >= 0) {
            // The finished file must be on disk before it is renamed into place.
            if (complete && ::fsync(fd_) != 0) {
                complete = false;
                failWith(fileFailure(errno), "cannot write the lesson file to disk");
            }
            ::close(fd_);
            fd_ = -1;
        }
        post([error = error_, failure = failure_, complete, restart = restartFromZero_,
              left = restartsLeft_](LessonDownload& e, unsigned g) {
            e.onEnd(g, failure, error, complete, restart, left);
        });
    }

private:
    static constexpr size_t kFileTypeEnd = 8;
    static constexpr std::chrono::milliseconds kReportEvery{10};

    bool accepting() const { return accepted_ && error_.empty(); }

    // Keeps the first failure: what follows it (an aborted transfer's end) is its consequence.
    void failWith(DownloadFailure failure, std::string error) {
        if (!error_.empty()) return;
        failure_ = failure;
        error_ = std::move(error);
    }

    // Whether a range answer carries a validator of the same kind as the kept one, and another
    // value.
    bool namesAnotherVersion(const HttpResponseHead& head) const {
        if (kept_.empty()) return false;
        auto current = header(head, kept_.starts_with('"') ? "ETag" : "Last-Modified");
        return current && *current != kept_;
    }

    // Called once the partial file is open and holds just the bytes before the offset. A resume
    // goes on with the version the kept validator names, which stays; a partial file kept without
    // one (or a start from zero) takes this answer's. From zero the emptied file reaches the disk
    // first, so no power loss can leave the new validator beside bytes of the old version.
    bool keepValidator() {
        if ((offset_ > 0 && !kept_.empty()) || answered_ == kept_) return true;
        if ((offset_ == 0 && ::fsync(fd_) != 0) || !storeValidator()) {
            failWith(fileFailure(errno), "cannot keep the lesson's validator beside the partial file");
            return false;
        }
        return true;
    }

    // Writes this answer's validator, or removes the kept one when the answer has none.
    bool storeValidator() {
        if (!answered_.empty()) return writeFileAtomically(validatorFile_, answered_ + "\n");
        std::error_code ec;
        std::filesystem::remove(validatorFile_, ec);
        return !ec;
    }

    void acceptRange(const HttpResponseHead& head) {
        auto value = header(head, "Content-Range");
        auto range = value ? parseContentRange(*value) : std::nullopt;
        if (!range || !range->first || !range->total) {
            failWith(DownloadFailure::Server, "the server answered a range without a valid Content-Range");
        } else if (*range->first != offset_) {
            failWith(DownloadFailure::Server, "the server resumed at byte " + std::to_string(*range->first) +
                                                  " instead of " + std::to_string(offset_));
        } else if (*range->last + 1 != *range->total || *range->last < *range->first ||
                   (head.contentLength && *head.contentLength != *range->last - *range->first + 1)) {
            failWith(DownloadFailure::Server, "the server's range does not agree with the size it states");
        } else {
            total_ = *range->total;
            accepted_ = true;
        }
    }

    bool openPartial() {
        fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // Exactly the bytes before the offset stay; the body continues from there.
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(offset_)) != 0 ||
            ::lseek(fd_, static_cast<off_t>(offset_), SEEK_SET) < 0) {
            failWith(fileFailure(errno), std::string("cannot open the partial file: ") + std::strerror(errno));
            return false;
        }
        return true;
    }

    bool writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failWith(fileFailure(errno), std::string("cannot write the lesson file: ") + std::strerror(errno));
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Progress goes out when the permille changes, at most every kReportEvery (more often than a
    // screen can show would only keep the main thread busy on a fast link) except for the whole
    // file, and at most one report waits on the main queue; it carries the latest fraction.
    void reportProgress() {
        if (total_ == 0) return;
        const double fraction = static_cast<double>(offset_ + received_) / static_cast<double>(total_);
        const int permille = static_cast<int>(fraction * 1000);
        if (permille == lastPermille_) return;
        lastPermille_ = permille;
        latest_.store(static_cast<float>(fraction));
        const auto now = std::chrono::steady_clock::now();
        if (fraction < 1.0 && now - lastReport_ < kReportEvery) return;
        if (progressPending_.exchange(true)) return;
        lastReport_ = now;
        auto self = shared_from_this();
        post([self](LessonDownload& e, unsigned g) {
            self->progressPending_.store(false);
            e.onProgress(g, self->latest_.load());
        });
    }

    template <typename Fn>
    void post(Fn fn) {
        queue_.post([engine = download_, alive = alive_, g = generation_, fn = std::move(fn)] {
            if (!alive.expired()) fn(*engine, g);
        });
    }

    LessonDownload* download_;
    std::weak_ptr<bool> alive_;
    unsigned generation_;
    std::filesystem::path partial_;
    std::filesystem::path validatorFile_;
    std::string kept_;         // the validator kept with the partial file when this transfer began
    std::string answered_;     // the validator of this answer
    uint64_t offset_;
    int restartsLeft_;
    MainQueue& queue_;
    bool accepted_ = false;    // the head says the body continues the partial file
    int fd_ = -1;              // opened at the first byte that may be written
    std::string opening_;      // the first bytes of a file from its start, until they are checked
    uint64_t total_ = 0;
    uint64_t received_ = 0;
    bool restartFromZero_ = false;
    int lastPermille_ = -1;
    std::chrono::steady_clock::time_point lastReport_;
    std::string error_;
    DownloadFailure failure_ = DownloadFailure::None;
    std::atomic<float> latest_{0};
    std::atomic<bool> progressPending_{false};
};

LessonDownload::LessonDownload(std::string uid, std::string vid, std::filesystem::path folder)
    : uid_(std::move(uid)), vid_(std::move(vid)), folder_(std::move(folder)) {
    url_ = downloadAddress(uid_, vid_);
}

LessonDownload::~LessonDownload() {
    if (call_) call_->cancel();
    unlockPartial();
}

bool LessonDownload::isPlainId(const std::string& id) { return ql::isPlainId(id); }

std::string LessonDownload::downloadAddress(const std::string& uid, const std::string& vid) {
    // Ids that are not plain would let an address name a file outside the user's folder.
    if (!isPlainId(uid) || !isPlainId(vid)) return {};
    return lessonFileAddress(VideoIds{uid, vid});
}

std::filesystem::path LessonDownload::lessonFileIn(const std::filesystem::path& folder) const {
    if (!isPlainId(vid_)) return {};
    return folder / (vid_ + ".mp4");
}

std::filesystem::path LessonDownload::validatorPath() const {
    auto path = partialPath();
    if (!path.empty()) path += ".validator";
    return path;
}

std::string LessonDownload::keptValidator() const {
    std::string text = readRegularFile(validatorPath(), 1024).value_or("");
    if (text.ends_with('\n')) text.pop_back();
    // Only what an If-Range may carry, and nothing that would break the header.
    if (text.starts_with("W/") || text.find_first_of("\r\n") != std::string::npos) return {};
    return text;
}

void LessonDownload::startLoad() {
    if (running_) return;
    running_ = true;
    downloadPath_ = finishedPath();
    if (url_.empty()) return failSoon(DownloadFailure::Missing, "the lesson has no valid video id");
    std::error_code ec;
    std::filesystem::create_directories(partialFolder(), ec);
    if (ec)
        return failSoon(fileFailure(ec.value()),
                        "cannot create the folder " + partialFolder().string() + ": " + ec.message());
    std::string error;
    auto offset = lockPartial(&error);
    if (!offset) return failSoon(DownloadFailure::Storage, std::move(error));
    begin(*offset, 1);
}

std::optional<uint64_t> LessonDownload::lockPartial(std::string* error) {
    // Opening an existing file changes nothing in it: a download that finds the file locked
    // leaves it exactly as it was.
    lockFd_ = ::open(partialPath().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        *error = std::string("cannot open the partial file: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(lockFd_, &st) != 0) {
        *error = errno == EWOULDBLOCK ? std::string("this lesson is already being downloaded")
                                      : std::string("cannot lock the partial file: ") + std::strerror(errno);
        unlockPartial();
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

void LessonDownload::unlockPartial() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

void LessonDownload::failSoon(DownloadFailure failure, std::string error) {
    MainQueue::main().post([this, alive = std::weak_ptr<bool>(alive_), g = generation_, failure, error = std::move(error)] {
        if (!alive.expired() && g == generation_) fail(failure, error);
    });
}

void LessonDownload::begin(uint64_t offset, int restartsLeft) {
    HttpStreamRequest request;
    request.url = url_;
    request.resumeFrom = offset;
    request.headers = {{"Connection", "close"}};
    // The rest only of the version the partial file holds; any other comes whole (200).
    std::string kept = keptValidator();
    if (offset > 0 && !kept.empty()) request.headers.emplace_back("If-Range", kept);
    auto transfer = std::make_shared<Transfer>(this, alive_, generation_, std::move(kept), offset, restartsLeft);
    call_ = httpStream(std::move(request), transfer);
}

void LessonDownload::pauseLoad() {
    if (!running_) return;
    running_ = false;
    ++generation_;
    if (call_) call_->cancel();
    call_.reset();
    unlockPartial();
}

bool LessonDownload::deleteLoad() {
    pauseLoad();
    const auto finished = finishedPath();
    if (finished.empty()) return false;  // no file is named after a hostile id
    std::error_code ec;
    if (std::filesystem::exists(finished, ec)) return std::filesystem::remove(finished, ec);
    const bool removed = std::filesystem::remove(partialPath(), ec);
    if (removed) std::filesystem::remove(validatorPath(), ec);
    return removed;
}

LessonDownload::FileRemoval LessonDownload::removeFiles() {
    pauseLoad();
    bool removed = false;
    for (const auto& file : {finishedPath(), partialPath()}) {
        if (file.empty()) continue;  // no file is named after a hostile id
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        const bool heldBytes = !ec && size > 0;
        if (std::filesystem::remove(file, ec)) removed |= heldBytes;
        else if (ec) return FileRemoval::Failed;  // removing a missing file is no error
    }
    // The partial file is gone, so its validator goes too; it holds nothing of the lesson.
    std::error_code ec;
    std::filesystem::remove(validatorPath(), ec);
    return removed ? FileRemoval::Removed : FileRemoval::NothingThere;
}

void LessonDownload::onHead(unsigned generation, float totalMB) {
    if (generation == generation_) totalLength_ = totalMB;
}

void LessonDownload::onProgress(unsigned generation, float fraction) {
    if (generation != generation_ || done_) return;
    if (auto* d = observer_.get()) d->progressChanged(fraction);
}

void LessonDownload::onEnd(unsigned generation, DownloadFailure failure, std::string error, bool complete,
                           bool restartFromZero, int restartsLeft) {
    if (generation != generation_) return;
    call_.reset();
    if (restartFromZero && restartsLeft > 0) {
        // The partial file stays until a body from byte 0 turns out to be the video.
        begin(0, restartsLeft - 1);
        return;
    }
    if (restartFromZero) {
        failure = DownloadFailure::Server;
        error = "the server cannot resume this file";
    }
    if (complete) {
        std::error_code ec;
        std::filesystem::rename(partialPath(), downloadPath_, ec);
        if (!ec) {
            if (int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
            std::filesystem::remove(validatorPath(), ec);  // no partial file left for it to name
            done_ = true;
            unlockPartial();
            url_.clear();  // a finished engine never starts again
            if (auto* d = observer_.get()) d->downloadFinished(*this);
            return;
        }
        failure = fileFailure(ec.value());
        error = "cannot move the finished lesson into place: " + ec.message();
    }
    fail(failure, std::move(error));
}

void LessonDownload::fail(DownloadFailure failure, std::string error) {
    lastFailure_ = failure;
    lastError_ = std::move(error);
    // A lesson the host does not have leaves nothing behind, nor does a start that got no byte
    // of it; only while the lock is held is the partial file surely this download's own.
    std::error_code ec;
    const auto size = std::filesystem::file_size(partialPath(), ec);
    if (lockFd_ >= 0 && (failure == DownloadFailure::Missing || (!ec && size == 0))) {
        std::filesystem::remove(partialPath(), ec);
        std::filesystem::remove(validatorPath(), ec);
    }
    pauseLoad();
    if (auto* d = observer_.get()) d->downloadFailed(*this);
}

}  // namespace ql
