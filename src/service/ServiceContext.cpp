/*
 * Holds what the service's request handlers share, and guards its in-memory state with one mutex.
 * Announcements, news settings, lesson switches and the API log live in memory and go back to
 * defaults through resetAnnouncements, resetLessons and clearApiLog; other records are rows of the
 * database's records table. baseUrl builds addresses from hosts, which must be filled in after
 * binding for versionResult's default download address to be right. withFaults puts the fault
 * registry in front of a route's handler.
 */
#include "ServiceContext.h"

#include "platform/Clock.h"

namespace qlsvc {

ServiceContext::ServiceContext(Database& database, std::string announceVersion)
    : db(database), startTime(ql::Clock::now()), defaultVersion_(std::move(announceVersion)) {
    // Gives the announcements and news settings their defaults before any read.
    resetAnnouncements();
}

std::string ServiceContext::baseUrl(HostKind host) const {
    switch (host) {
    case HostKind::Main: return "http://" + hosts.main;
    case HostKind::Content: return "http://" + hosts.content;
    case HostKind::Site: return "http://" + hosts.site;
    case HostKind::Update: return "http://" + hosts.update;
    case HostKind::Video: return "http://" + hosts.video;
    }
    return {};
}

void ServiceContext::resetAnnouncements() {
    std::lock_guard lock(mutex_);
    // The news settings reset here too; the API log and lesson switches do not.
    newsPageSize_ = 10;
    newsDelays_.clear();
    version_ = {{"Ver", defaultVersion_},
                {"url", ""},  // filled in on reading, once the update host's port is known
                {"url2", "0"},
                {"details", "青岚网校 " + defaultVersion_ +
                                " 版更新内容：\n1. 资讯栏目新增省份频道订阅；\n2. 课程下载支持断点续传；\n3. 修复部分机型播放卡顿的问题。"}};
    discount_ = {{"IFDiscount", "Yes"},
                 {"Discount", "50"},
                 {"Total", "500"},
                 {"details", "春季备考季：订单满500元立减50元"}};
}

nlohmann::json ServiceContext::versionResult() const {
    std::lock_guard lock(mutex_);
    nlohmann::json v = version_;
    if (v["url"].get<std::string>().empty()) v["url"] = baseUrl(HostKind::Update) + "/download/IOS/index.html";
    return v;
}

void ServiceContext::setVersion(const nlohmann::json& changes) {
    std::lock_guard lock(mutex_);
    for (const char* key : {"Ver", "url", "url2", "details"}) {
        if (changes.contains(key)) version_[key] = changes[key];
    }
    // Only the four keys above are copied; lower-case "ver" is applied last, so it wins over
    // "Ver".
    if (changes.contains("ver")) version_["Ver"] = changes["ver"];
}

nlohmann::json ServiceContext::discountResult() const {
    std::lock_guard lock(mutex_);
    return discount_;
}

void ServiceContext::setDiscount(const nlohmann::json& changes) {
    std::lock_guard lock(mutex_);
    for (const char* key : {"IFDiscount", "Discount", "Total", "details"}) {
        if (changes.contains(key)) discount_[key] = changes[key];
    }
}

void ServiceContext::record(const std::string& kind, nlohmann::json data) {
    // Writes to the database without mutex_; at is seconds since the epoch and data is stored as
    // JSON text.
    db.execute("INSERT INTO records(kind, at, data) VALUES(?, ?, ?)",
               {kind, static_cast<std::int64_t>(std::time(nullptr)), data.dump()});
}

void ServiceContext::logApiRequest(HostKind host, const std::string& file, const std::string& params) {
    std::lock_guard lock(mutex_);
    apiLog_.push_back({{"host", kHostNames[static_cast<size_t>(host)]}, {"file", file}, {"params", params}});
}

void ServiceContext::clearApiLog() {
    std::lock_guard lock(mutex_);
    apiLog_ = nlohmann::json::array();
}

int ServiceContext::newsPageSize() const {
    std::lock_guard lock(mutex_);
    return newsPageSize_;
}

void ServiceContext::setNewsPageSize(int entries) {
    std::lock_guard lock(mutex_);
    newsPageSize_ = entries;
}

int ServiceContext::newsDelayMs(long long typeId) const {
    std::lock_guard lock(mutex_);
    auto it = newsDelays_.find(typeId);
    return it == newsDelays_.end() ? 0 : it->second;
}

void ServiceContext::setNewsDelay(long long typeId, int ms) {
    std::lock_guard lock(mutex_);
    newsDelays_[typeId] = ms;
}

ServiceContext::LessonServing ServiceContext::lessonServing(const std::string& uid, const std::string& vid) const {
    std::lock_guard lock(mutex_);
    // uid "u1" and vid "v2" give the key "u1/v2"; an unset lesson gets edition 0, a strong tag and
    // lastModified true.
    auto it = lessons_.find(uid + "/" + vid);
    return it == lessons_.end() ? LessonServing{} : it->second;
}

void ServiceContext::setLessonServing(const std::string& uid, const std::string& vid, LessonServing serving) {
    std::lock_guard lock(mutex_);
    lessons_[uid + "/" + vid] = serving;
}

void ServiceContext::resetLessons() {
    std::lock_guard lock(mutex_);
    lessons_.clear();
}

nlohmann::json ServiceContext::records(const std::string& kind) const {
    // The "api" kind comes only from the in-memory log, and each entry is wrapped without an id or
    // time.
    if (kind == "api") {
        std::lock_guard lock(mutex_);
        nlohmann::json out = nlohmann::json::array();
        for (const auto& entry : apiLog_) out.push_back({{"kind", "api"}, {"data", entry}});
        return out;
    }
    nlohmann::json out = nlohmann::json::array();
    auto rows = kind.empty() ? db.query("SELECT id, kind, at, data FROM records ORDER BY id", {}, true)
                             : db.query("SELECT id, kind, at, data FROM records WHERE kind = ? ORDER BY id", {kind}, true);
    for (auto& row : rows) {
        // Parsed without exceptions, so text that is not JSON becomes a discarded value.
        row["data"] = nlohmann::json::parse(row["data"].get<std::string>(), nullptr, false);
        out.push_back(std::move(row));
    }
    return out;
}

httplib::Server::Handler withFaults(ServiceContext& ctx, HostKind host, FaultAwareHandler handler) {
    return [&ctx, host, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // When the fault answers the request by itself, the handler never runs; otherwise the
        // handler receives the fault, or none. ctx is captured by reference and must outlive the
        // server.
        auto fault = ctx.faults.take(kHostNames[static_cast<size_t>(host)], req.path);
        if (applyAnswerFaults(res, fault)) return;
        handler(req, res, fault);
    };
}

}  // namespace qlsvc
