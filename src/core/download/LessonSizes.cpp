/*
 * Finds each lesson file's size with HEAD requests, reading the Content-Length of the answer, and
 * keeps at most kParallel requests out at once. The constructor sends the first batch. Each
 * ended() stores its answer in that lesson's own slot and sends the next lesson, until the last
 * answer hands the whole Result to done_ once. Every callback holds only a weak pointer to alive_,
 * so cancel() and the destructor silence answers still on their way.
 */
#include "download/LessonSizes.h"

#include <algorithm>
#include <charconv>
#include <strings.h>

namespace ql {

namespace {

// Only an error-free 200 answer gives a size. The first Content-Length header, matched in any
// letter case, decides, and its value must be digits to its end: "1234" gives 1234, while "1234 "
// or "-1" gives nothing.
std::optional<std::uint64_t> contentLength(const HttpResult& result) {
    if (result.error || result.response.status != 200) return std::nullopt;
    for (const auto& [name, value] : result.response.headers) {
        if (strcasecmp(name.c_str(), "Content-Length") != 0) continue;
        std::uint64_t bytes = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bytes);
        if (ec == std::errc() && end == value.data() + value.size()) return bytes;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool LessonSizes::Result::complete() const {
    return std::all_of(bytes.begin(), bytes.end(), [](const auto& b) { return b.has_value(); });
}

// Unknown sizes add 0, so {100, nothing, 50} gives 150.
std::uint64_t LessonSizes::Result::total() const {
    std::uint64_t sum = 0;
    for (const auto& b : bytes) sum += b.value_or(0);
    return sum;
}

LessonSizes::LessonSizes(std::vector<VideoIds> lessons, std::function<void(const Result&)> done)
    : lessons_(std::move(lessons)), done_(std::move(done)) {
    result_.bytes.resize(lessons_.size());
    calls_.resize(lessons_.size());
    if (lessons_.empty()) {
        // Answered from the queue all the same: the caller is never called back from inside this.
        MainQueue::main().post([alive = std::weak_ptr<bool>(alive_), this] {
            if (auto live = alive.lock(); live && *live && done_) done_(result_);
        });
        return;
    }
    // With fewer lessons than kParallel, sendNext stops at the end of the list, so fewer requests
    // go out.
    for (int i = 0; i < kParallel; ++i) sendNext();
}

LessonSizes::~LessonSizes() { cancel(); }

void LessonSizes::cancel() {
    *alive_ = false;
    // The fresh flag starts false, so callbacks still holding the old flag either fail to lock it
    // or read false.
    alive_ = std::make_shared<bool>(false);
    for (auto& call : calls_)
        if (call) call->cancel();
    done_ = nullptr;
}

void LessonSizes::sendNext() {
    if (next_ >= lessons_.size()) return;
    const size_t index = next_++;
    HttpRequestOptions request;
    request.url = lessonFileAddress(lessons_[index]);
    request.method = "HEAD";
    request.useResponseCache = false;
    ++inFlight_;
    mostInFlight_ = std::max(mostInFlight_, inFlight_);
    calls_[index] = httpLoad(request, [alive = std::weak_ptr<bool>(alive_), this, index](HttpResult result) {
        auto live = alive.lock();
        if (live && *live) ended(index, result);
    });
}

void LessonSizes::ended(size_t index, const HttpResult& result) {
    calls_[index].reset();
    --inFlight_;
    result_.bytes[index] = contentLength(result);
    ++ended_;
    if (ended_ == lessons_.size()) {
        if (auto done = std::move(done_)) done(result_);
        return;
    }
    // Each ended request sends at most one more, which keeps at most kParallel requests out at
    // once.
    sendNext();
}

}  // namespace ql
