#pragma once
// Fault switches that tests set at run time (see Control.cpp for the control API), and the
// delivery of an answer body under them: delays, 500 pages, garbage, dropped and slow bodies.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qlsvc {

struct Fault {
    std::string host = "*";   // "main", "content", "site", "update", "video" or "*"
    std::string path;         // prefix of the request path; empty matches every path
    int delayMs = 0;
    bool status500 = false;
    bool garbage = false;
    std::string garbageType = "text/html; charset=utf-8";  // the Content-Type of the garbage answer
    long long dropAfterBytes = -1;   // close the connection after N body bytes
    long long slowBytesPerSec = 0;
    long long stallAfterBytes = -1;  // after N body bytes, send nothing for stallMs, then go on
    int stallMs = 0;
    // Video host only:
    bool ignoreRange = false;        // 200 with the whole file although a range was asked for
    bool ignoreIfRange = false;      // the range answered even for a file that has changed since
    bool wrongStart = false;         // 206 for another start than the one asked for ...
    long long startShift = 0;        // ... N bytes off it, up to the end asked (0: as many bytes
                                     // as asked from elsewhere, so that the end is wrong too)
    bool wrongTotal = false;         // 206 whose Content-Range states a wrong total
    bool force416 = false;           // 416 for a satisfiable range ...
    std::string contentRange;        // ... stating this Content-Range instead of "bytes */<size>"
    long long cutAfterBytes = -1;    // body ends after N bytes ...
    bool declareLength = true;       // ... with the full Content-Length declared, or none at all
    bool once = false;

    // What the switch has done, shared by the copies handed out for requests.
    struct Use {
        std::atomic<int> matched{0};  // requests it applied to
        std::atomic<int> holding{0};  // requests its delay holds back right now
    };
    std::shared_ptr<Use> use = std::make_shared<Use>();

    static std::optional<Fault> fromJson(const nlohmann::json& j, std::string* error);
    nlohmann::json toJson() const;
};

class FaultRegistry {
public:
    void add(Fault fault);
    void reset();
    // The first fault that matches; a fault marked `once` is removed when it is returned.
    std::optional<Fault> take(const std::string& host, const std::string& path);
    nlohmann::json list() const;

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

// Set when the service is stopping, so that slow bodies end early.
extern std::atomic<bool> g_stopping;

// Puts `body` into the response, honouring the body faults (dropAfterBytes, slowBytesPerSec,
// stallAfterBytes).
void deliverBody(httplib::Response& res, std::string body, const std::string& contentType,
                 const std::optional<Fault>& fault);

// Applies the faults that replace the answer (delay first, then 500 or garbage). Returns true
// when the response has been filled and the handler must not run.
bool applyAnswerFaults(httplib::Response& res, const std::optional<Fault>& fault);

// Sleeps for `ms` in small steps, giving up when the service stops.
void interruptibleSleep(long long ms);

}  // namespace qlsvc
