#pragma once
// The sizes of lesson files, asked of the video host with HEAD requests (its Content-Length),
// at most kParallel at once so that a course of hundreds of lessons neither floods the host nor
// waits on one request at a time. The answer comes once, on the main queue, after every request
// has ended; nothing comes after cancel() or once the object is gone.
//
//   sizes_ = std::make_unique<ql::LessonSizes>(ids, [](const ql::LessonSizes::Result& r) { ... });

#include "courses/VideoIds.h"
#include "platform/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ql {

class LessonSizes {
public:
    static constexpr int kParallel = 4;

    struct Result {
        // Per lesson, in the order asked: the file's bytes, or nothing when the host did not say
        // (no answer, not 200, no length).
        std::vector<std::optional<std::uint64_t>> bytes;
        bool complete() const;
        std::uint64_t total() const;  // of the sizes known
    };

    LessonSizes(std::vector<VideoIds> lessons, std::function<void(const Result&)> done);
    ~LessonSizes();
    LessonSizes(const LessonSizes&) = delete;
    LessonSizes& operator=(const LessonSizes&) = delete;

    void cancel();
    // The most requests that were on their way at once (for tests and the bench).
    int mostInFlight() const { return mostInFlight_; }

private:
    void sendNext();
    void ended(size_t index, const HttpResult& result);

    std::vector<VideoIds> lessons_;
    std::function<void(const Result&)> done_;
    Result result_;
    std::vector<HttpCallPtr> calls_;
    size_t next_ = 0;
    size_t ended_ = 0;
    int inFlight_ = 0;
    int mostInFlight_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ql
