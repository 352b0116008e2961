#pragma once
// What every request handler of the service shares: the database, the fault switches, the host
// names in use, the announced version and discount, and the records kept for tests.

#include "Database.h"
#include "Faults.h"
#include "ServiceOptions.h"
#include "VideoFiles.h"
#include "Wire.h"
#include "platform/AppConfig.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qlsvc {

class PaymentDesk;
class SmtpRelay;
class ShareDesk;

class ServiceContext {
public:
    ServiceContext(Database& db, std::string announceVersion);

    Database& db;
    FaultRegistry faults;
    ql::Hosts hosts;              // "host:port" of each host, as written into the client configuration
    const std::time_t startTime;  // publication times are stored as ages relative to this moment

    std::string baseUrl(HostKind host) const;  // "http://host:port"

    // The payment keys and the payments the payment client stand-in has in hand.
    std::shared_ptr<PaymentDesk> payments;
    // The feedback mail relay (its STARTTLS switch and session log are part of the control API).
    std::shared_ptr<SmtpRelay> smtp;
    // The tokens, codes and failure switches of the QQ and microblog stand-ins.
    std::shared_ptr<ShareDesk> shares;

    // The version file's one result and the order discount; both changeable at run time.
    nlohmann::json versionResult() const;
    void setVersion(const nlohmann::json& changes);
    nlohmann::json discountResult() const;
    void setDiscount(const nlohmann::json& changes);
    void resetAnnouncements();

    // Study reports, analytics events and other things tests want to see afterwards.
    void record(const std::string& kind, nlohmann::json data);
    nlohmann::json records(const std::string& kind) const;

    // Every enciphered request answered since the start or the last reset, in arrival order, as
    // {"host","file","params"} (the deciphered parameter text): the "api" records. Kept in memory,
    // as the news downloads send bursts of them.
    void logApiRequest(HostKind host, const std::string& file, const std::string& params);
    void clearApiLog();

    // Entries per page of the news column lists (10 unless changed).
    int newsPageSize() const;
    void setNewsPageSize(int entries);
    // How long the column list of a type id is held back before it is answered (0 unless set).
    int newsDelayMs(long long typeId) const;
    void setNewsDelay(long long typeId, int ms);

    // How the video host serves a lesson file: as published unless the control API changed it.
    struct LessonServing {
        unsigned edition = 0;
        enum class EntityTag { Strong, Weak, None } entityTag = EntityTag::Strong;
        bool lastModified = true;
    };
    LessonServing lessonServing(const std::string& uid, const std::string& vid) const;
    void setLessonServing(const std::string& uid, const std::string& vid, LessonServing serving);
    void resetLessons();

private:
    mutable std::mutex mutex_;
    std::string defaultVersion_;
    nlohmann::json version_;
    nlohmann::json discount_;
    nlohmann::json apiLog_ = nlohmann::json::array();
    int newsPageSize_ = 10;
    std::map<long long, int> newsDelays_;
    std::map<std::string, LessonServing> lessons_;  // by "<uid>/<vid>"
};

// One enciphered endpoint: GET /API/qlmobile/<file>?p=<hex>. The handler returns the answer
// object; the dispatcher seals it. `rawParams`: the parameter text was enciphered without
// escaping (login, registration), so it is not percent-decoded.
struct ApiEndpoint {
    std::string file;
    bool rawParams = false;
    std::function<nlohmann::json(const Params&, ServiceContext&)> handler;
};

std::vector<ApiEndpoint> newsEndpoints();
std::vector<ApiEndpoint> courseEndpoints();
std::vector<ApiEndpoint> accountEndpoints();
std::vector<ApiEndpoint> orderEndpoints();

// Wraps a handler with the fault switches of `host`; the handler delivers its body with
// deliverBody so that body faults apply.
using FaultAwareHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const std::optional<Fault>&)>;
httplib::Server::Handler withFaults(ServiceContext& ctx, HostKind host, FaultAwareHandler handler);

// Stored form of a password: SHA-256 (hex) of "qinglan:" followed by the password.
std::string passwordHash(const std::string& password);

// The text with &, <, > and " written as HTML entities.
std::string htmlEscape(const std::string& text);

// Marks an order paid and gives its owner the courses; false when there is no such order.
bool markOrderPaid(ServiceContext& ctx, const std::string& orderNum);

// A lesson file as the video host serves it now; nothing when there is no such file.
std::optional<LessonFile> lessonFile(ServiceContext& ctx, const std::string& uid, const std::string& vid);

// Route groups, each registered on the hosts that serve it.
void registerApiRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerPageRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerPictureRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerVideoRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerControlRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerPaymentClientRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerPaymentPageRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerQqRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);
void registerMicroblogRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx);

}  // namespace qlsvc
