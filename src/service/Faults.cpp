/*
 * Fault switches for tests are read from control JSON and refused when a key is unknown or the
 * switch would do nothing. Accepted switches are kept in FaultRegistry under a mutex. take returns
 * the first switch whose host and path prefix match, uses up "once" switches and counts each
 * match. A route first calls applyAnswerFaults, which holds the request for a delay and may
 * replace the answer with a 500 or a garbage body. deliverBody then applies the byte-level faults
 * (drop, slow, stall) while streaming. g_stopping shortens every wait so held requests end at
 * shutdown.
 */
#include "Faults.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace qlsvc {

// Read by interruptibleSleep and by the body provider. Once it is set, sleeps end early and
// streamed bodies stop after their current chunk.
std::atomic<bool> g_stopping{false};

namespace {

// What a switch does, each with the keys that only shape it. A key of neither kind, or a shaping
// key without what it shapes, would be ignored in silence: a misspelt switch that looks set.
struct Effect {
    // key is both the JSON key and the name used in refusal messages. on tells whether the parsed
    // Fault actually has this effect. shapedBy keys are accepted only while on is true, and
    // videoOnly restricts the switch to host "video" or "*".
    const char* key;
    bool (*on)(const Fault&);
    std::vector<const char*> shapedBy;
    bool videoOnly = false;
};

const std::vector<Effect>& effects() {
    // dropAfterBytes 0 counts as on and drops the body at once. stallAfterBytes is on only
    // together with a positive stallMs.
    static const std::vector<Effect> all = {
        {"delayMs", [](const Fault& f) { return f.delayMs > 0; }, {}},
        {"status500", [](const Fault& f) { return f.status500; }, {}},
        {"garbage", [](const Fault& f) { return f.garbage; }, {"garbageType"}},
        {"dropAfterBytes", [](const Fault& f) { return f.dropAfterBytes >= 0; }, {}},
        {"slowBytesPerSec", [](const Fault& f) { return f.slowBytesPerSec > 0; }, {}},
        {"stallAfterBytes", [](const Fault& f) { return f.stallAfterBytes >= 0 && f.stallMs > 0; }, {"stallMs"}},
        {"ignoreRange", [](const Fault& f) { return f.ignoreRange; }, {}, true},
        {"ignoreIfRange", [](const Fault& f) { return f.ignoreIfRange; }, {}, true},
        {"wrongStart", [](const Fault& f) { return f.wrongStart; }, {"startShift"}, true},
        {"wrongTotal", [](const Fault& f) { return f.wrongTotal; }, {}, true},
        {"force416", [](const Fault& f) { return f.force416; }, {"contentRange"}, true},
        {"cutAfterBytes", [](const Fault& f) { return f.cutAfterBytes >= 0; }, {"declareLength"}, true},
    };
    return all;
}

// Why a switch is refused: a key it does not know, a shaping key without its switch, a video
// switch for another host, or nothing that it would do. Empty when it is sound.
std::string refusal(const nlohmann::json& j, const Fault& f) {
    // Known keys are gathered from the effect table, so a new Effect entry makes its key and
    // shaping keys accepted here automatically.
    std::set<std::string> known = {"host", "path", "once"};
    for (const auto& e : effects()) {
        known.insert(e.key);
        known.insert(e.shapedBy.begin(), e.shapedBy.end());
    }
    for (const auto& [key, value] : j.items())
        if (!known.count(key)) return "unknown key '" + key + "'";
    // This check comes before the loop because stallAfterBytes without stallMs is simply off
    // there. If another effect were set, the loop would then pass the switch without complaint.
    if (f.stallAfterBytes >= 0 && f.stallMs <= 0) return "stallAfterBytes does nothing without stallMs";
    bool any = false;
    for (const auto& e : effects()) {
        const bool on = e.on(f);
        for (const char* shaping : e.shapedBy)
            if (j.contains(shaping) && !on) return std::string(shaping) + " does nothing without " + e.key;
        if (on && e.videoOnly && f.host != "video" && f.host != "*")
            return std::string(e.key) + " applies to the video host only";
        any |= on;
    }
    // The message names every effect key in table order, so a caller can see what a switch may
    // contain.
    if (!any) {
        std::string names;
        for (const auto& e : effects()) names += std::string(names.empty() ? "" : ", ") + e.key;
        return "the switch does nothing: it needs one of " + names;
    }
    return {};
}

}  // namespace

std::optional<Fault> Fault::fromJson(const nlohmann::json& j, std::string* error) {
    if (!j.is_object()) {
        *error = "a fault is a JSON object";
        return std::nullopt;
    }
    Fault f;
    try {
        // j.value throws when a key is present with the wrong type, and that is reported as "bad
        // fault field". Numeric fields default to -1 or 0, which the effect table reads as off.
        f.host = j.value("host", std::string("*"));
        f.path = j.value("path", std::string());
        f.delayMs = j.value("delayMs", 0);
        f.status500 = j.value("status500", false);
        f.garbage = j.value("garbage", false);
        // The default keeps whatever garbageType Fault already holds, so that type is used when
        // none is given.
        f.garbageType = j.value("garbageType", f.garbageType);
        f.dropAfterBytes = j.value("dropAfterBytes", -1LL);
        f.slowBytesPerSec = j.value("slowBytesPerSec", 0LL);
        f.stallAfterBytes = j.value("stallAfterBytes", -1LL);
        f.stallMs = j.value("stallMs", 0);
        f.ignoreRange = j.value("ignoreRange", false);
        f.ignoreIfRange = j.value("ignoreIfRange", false);
        f.wrongStart = j.value("wrongStart", false);
        f.startShift = j.value("startShift", 0LL);
        f.wrongTotal = j.value("wrongTotal", false);
        f.force416 = j.value("force416", false);
        f.contentRange = j.value("contentRange", std::string());
        f.cutAfterBytes = j.value("cutAfterBytes", -1LL);
        // Without declareLength, a cut body still declares its full Content-Length.
        f.declareLength = j.value("declareLength", true);
        f.once = j.value("once", false);
    } catch (const nlohmann::json::exception& e) {
        *error = std::string("bad fault field: ") + e.what();
        return std::nullopt;
    }
    // The host is checked before refusal, whose videoOnly test assumes the host is one of these
    // names.
    static const char* hosts[] = {"*", "main", "content", "site", "update", "video"};
    if (std::none_of(std::begin(hosts), std::end(hosts), [&](const char* h) { return f.host == h; })) {
        *error = "unknown host '" + f.host + "'";
        return std::nullopt;
    }
    if (std::string why = refusal(j, f); !why.empty()) {
        *error = why;
        return std::nullopt;
    }
    return f;
}

nlohmann::json Fault::toJson() const {
    // matched and holding are read from the counters that use points to. Copies returned by take
    // point to the same counters, so uses made through them appear here.
    return {{"host", host},           {"path", path},
            {"delayMs", delayMs},     {"status500", status500},
            {"garbage", garbage},     {"garbageType", garbageType},
            {"dropAfterBytes", dropAfterBytes}, {"slowBytesPerSec", slowBytesPerSec},
            {"stallAfterBytes", stallAfterBytes}, {"stallMs", stallMs},
            {"ignoreRange", ignoreRange}, {"ignoreIfRange", ignoreIfRange}, {"wrongStart", wrongStart}, {"startShift", startShift},
            {"wrongTotal", wrongTotal}, {"force416", force416},
            {"contentRange", contentRange}, {"cutAfterBytes", cutAfterBytes},
            {"declareLength", declareLength}, {"once", once},
            {"matched", use->matched.load()}, {"holding", use->holding.load()}};
}

void FaultRegistry::add(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultRegistry::reset() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultRegistry::take(const std::string& host, const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // An empty path prefix matches every path. Switches are scanned in the order added, so an
        // earlier switch shadows later ones for the same request.
        if ((it->host == "*" || it->host == host) && path.compare(0, it->path.size(), it->path) == 0) {
            // A copy is returned so the caller can apply it after the lock is released; matched is
            // counted through the pointer the copy shares.
            Fault f = *it;
            ++f.use->matched;
            // Erasing is only done just before returning, so the iterator is not used afterwards.
            if (f.once) faults_.erase(it);
            return f;
        }
    }
    return std::nullopt;
}

nlohmann::json FaultRegistry::list() const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& f : faults_) out.push_back(f.toJson());
    return out;
}

void interruptibleSleep(long long ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The wait runs in steps of at most 20 ms so g_stopping is seen promptly. For example, a 45 ms
    // wait sleeps about 20, 20 and 6 ms. The extra millisecond stops the last step from being
    // zero.
    while (!g_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(20),
                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 until - std::chrono::steady_clock::now()) + std::chrono::milliseconds(1)));
}

bool applyAnswerFaults(httplib::Response& res, const std::optional<Fault>& fault) {
    if (!fault) return false;
    // holding goes up for as long as the delay lasts, which is what GET /control/faults reports
    // for requests held right now.
    if (fault->delayMs > 0) {
        ++fault->use->holding;
        interruptibleSleep(fault->delayMs);
        --fault->use->holding;
    }
    // status500 is checked before garbage, so it wins when both are set. Returning true tells the
    // caller the answer is already complete.
    if (fault->status500) {
        res.status = 500;
        res.set_content("<html><head><title>500 Internal Server Error</title></head><body>"
                        "<h1>Internal Server Error</h1><p>The server encountered an internal error.</p></body></html>",
                        "text/html; charset=utf-8");
        return true;
    }
    if (fault->garbage) {
        res.status = 200;
        res.set_content("<b>Warning</b>: mysql_connect(): Too many connections in /API/qlmobile/conn.php on line 7",
                        fault->garbageType);
        return true;
    }
    // A delay alone returns false, and the caller goes on to build the normal answer.
    return false;
}

void deliverBody(httplib::Response& res, std::string body, const std::string& contentType,
                 const std::optional<Fault>& fault) {
    // Without a byte-level fault the body is set at once. Delay, 500 and garbage were already
    // handled by applyAnswerFaults.
    if (!fault || (fault->dropAfterBytes < 0 && fault->slowBytesPerSec <= 0 && fault->stallAfterBytes < 0)) {
        res.set_content(std::move(body), contentType);
        return;
    }
    // The body is held by a shared_ptr so the provider lambda, which the server may copy and call
    // later, still sees it.
    auto data = std::make_shared<std::string>(std::move(body));
    long long drop = fault->dropAfterBytes;
    long long rate = fault->slowBytesPerSec;
    long long stall = fault->stallAfterBytes;
    int stallMs = fault->stallMs;
    res.set_content_provider(data->size(), contentType,
                             [data, drop, rate, stall, stallMs](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Returning false ends the transfer once the drop offset is
                                 // reached. The client then receives fewer bytes than the declared
                                 // size.
                                 if (drop >= 0 && offset >= static_cast<size_t>(drop)) return false;
                                 if (stall >= 0 && offset == static_cast<size_t>(stall)) interruptibleSleep(stallMs);
                                 size_t n = std::min<size_t>(length, 16384);
                                 // Each chunk holds a tenth of the rate and is followed by a pause
                                 // of n*1000/rate ms, about rate bytes per second. For example,
                                 // rate 1000 sends 100 bytes, then waits 100 ms. Rates below 10
                                 // still send 1 byte per chunk.
                                 if (rate > 0) n = std::max<size_t>(1, std::min<size_t>(n, static_cast<size_t>(rate / 10)));
                                 // Chunks are clipped to end exactly at the drop and stall
                                 // offsets. With stall 5000, one call writes up to byte 5000, and
                                 // the next call starts at offset 5000, so the equality test above
                                 // fires and the stall happens once.
                                 if (drop >= 0) n = std::min<size_t>(n, static_cast<size_t>(drop) - offset);
                                 if (stall > static_cast<long long>(offset)) n = std::min<size_t>(n, static_cast<size_t>(stall) - offset);
                                 if (n > 0 && !sink.write(data->data() + offset, n)) return false;
                                 if (rate > 0) interruptibleSleep(std::max<long long>(1, static_cast<long long>(n) * 1000 / rate));
                                 // Returning false at shutdown stops the streaming even in the
                                 // middle of a body.
                                 return !g_stopping.load();
                             });
}

}  // namespace qlsvc
