/*
 * Queues analytics events in the outbox. Each JSON body carries the app key and channel saved by
 * start(), the event name, its fields and the current time in milliseconds. Events sent before
 * start() are dropped.
 */
#include "platform/Analytics.h"

#include "api/Endpoints.h"
#include "outbox/Outbox.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>

namespace ql::Analytics {

namespace {
std::mutex g_mutex;
std::string g_key, g_channel;
bool g_started = false;

// The lock covers only reading the settings. Fields merged by update replace appKey, channel or
// event when named the same; time is set afterwards, so it always wins.
void send(const char* event, nlohmann::json fields) {
    nlohmann::json body;
    {
        std::lock_guard lock(g_mutex);
        if (!g_started) return;
        body = {{"appKey", g_key}, {"channel", g_channel}};
    }
    body["event"] = event;
    body.update(fields);
    body["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
    Outbox::shared().add({"analytics", Endpoints::analyticsUrl(), body.dump()});
}
}  // namespace

void start(const std::string& appKey, const std::string& channel) {
    std::lock_guard lock(g_mutex);
    g_key = appKey;
    g_channel = channel;
    g_started = true;
}

void beginLogPageView(const std::string& page) { send("pageBegin", {{"page", page}}); }
void endLogPageView(const std::string& page) { send("pageEnd", {{"page", page}}); }
void event(const std::string& id, const std::string& label) { send("event", {{"id", id}, {"label", label}}); }

}  // namespace ql::Analytics
