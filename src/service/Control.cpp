// Control API of qinglan-service, for tests and scripts. Every host answers it; bodies are JSON.
// A key a request does not know is refused with 400 naming it, and so is a fault switch that
// would do nothing (a shaping key such as stallMs or garbageType without its switch, a video
// switch for another host, or no switch at all): a misspelt key never passes for one obeyed.
//
//   POST /control/faults     add a fault switch: {"host":"main|content|site|update|video|*",
//                            "path":"<path prefix, empty = all>", "delayMs":N, "status500":true,
//                            "garbage":true (a 200 with a short HTML warning; "garbageType":"<type>"
//                            for another Content-Type), "dropAfterBytes":N, "slowBytesPerSec":N,
//                            "stallAfterBytes":N with "stallMs":M (the body stops for M ms after N
//                            bytes, then goes on), "once":true,
//                            video host: "ignoreRange":true (200 with the whole file),
//                            "ignoreIfRange":true (the range answered whatever If-Range says),
//                            "wrongStart":true (206 with as many bytes as asked, from 4096 bytes
//                            further on, or from byte 0 when those would pass the end; with
//                            "startShift":N, from N bytes (+ or -) off the start asked up to the
//                            end asked, so that range, length and size agree), "wrongTotal":true
//                            (Content-Range with a wrong total), "force416":true (416 for a valid
//                            range; "contentRange":"<text>" for another Content-Range than
//                            "bytes */<size>"), "cutAfterBytes":N with "declareLength":true|false
//                            (body ends after N bytes, with the full Content-Length declared or
//                            with none)}. The first matching switch applies; "once" switches are
//                            used up. stallAfterBytes applies to answers and pages, not lesson files.
//   GET  /control/faults     the switches in force, each with "matched" (the requests it applied
//                            to) and "holding" (those its delay holds back right now)
//   POST /control/reset      removes every switch (the sharing ones too); restores the announced
//                            version, the discount, the news page size and every lesson file as
//                            published; empties the request log;
//                            the mail relay offers STARTTLS again and forgets its sessions. The body,
//                            if any, is ignored.
//   POST /control/news       {"pageSize":N, "delayMs":{"<typeid>":MS,...}}: entries per page of the
//                            news column lists (10 at start); column lists held back before answering
//   POST /control/version    {"ver":"1.5","url2":"0|1","details":"...","url":"..."}: the version file
//   POST /control/discount   {"IFDiscount":"Yes|No","Discount":"50","Total":"500","details":"..."}
//   POST /control/paid       {"orderNum":"..."}: the order is paid, its owner gets its courses
//   POST /control/smtp       {"starttls": false}: the mail relay stops offering STARTTLS (and offers
//                            AUTH in the clear instead, as a badly configured relay would);
//                            {"starttls": true} offers it again; {"stallAfterBodyMs": N}: after a
//                            message's body the relay says nothing for N ms before it answers, and
//                            as long again before answering QUIT (0: at once, as at start)
//   POST /control/share      {"failNext":"qq.share|qq.token|microblog.post|microblog.token"}: the
//                            next share of the QQ stand-in is refused, its next call carrying a token
//                            finds it expired, the next microblog post is refused, or finds its token
//                            expired (QqStandIn.cpp, MicroblogStandIn.cpp); each switch serves once
//   GET  /control/records?kind=student|analytics|api|notify|payclient|qq|microblog|mail|smtp
//                            recorded study reports / analytics events / enciphered requests
//                            ({"host","file","params"}, params deciphered and percent-decoded,
//                            logged as they are answered, so after any delay switch) /
//                            payment notifications the school received ({"orderNum","totalFee",
//                            "accepted","reason"}) / payments confirmed on the payment client
//                            ({"orderNum","amount","notified"}) / shares the QQ stand-in received /
//                            posts the microblog stand-in received / messages the mail relay
//                            accepted ({"from","to","message","login","tls","queueId"}) / the mail
//                            relay's sessions since the last reset, as {"data": {"id","tls","login",
//                            "commands":[{"command","reply"}]}} (see SmtpRelay.cpp)
//   POST /control/lesson     {"path":"/file/<uid>/<vid>.mp4", "change":true, "etag":"strong|weak|none",
//                            "lastModified":true|false}: "change" makes the lesson file another
//                            edition (other bytes after the clip, the same size, another ETag and a
//                            Last-Modified a day later), as a re-encoded lesson is; "etag" and
//                            "lastModified" choose the validators sent with it (a strong ETag and
//                            Last-Modified as published). A range asked with If-Range is answered
//                            only while that names the file as it is now (an ETag compared
//                            strongly, or the exact date); otherwise the whole file comes with 200.
//                            Answers {"path","edition"}.
//   GET  /control/sha256?path=/file/<uid>/<vid>.mp4  {"path","size","sha256"} of a lesson file as
//                            it is now
//   POST /analytics/event    (main host) records the JSON body as an analytics event

#include "ServiceContext.h"
#include "ShareDesk.h"
#include "SmtpRelay.h"
#include "VideoFiles.h"

#include <algorithm>
#include <map>
#include <regex>

namespace qlsvc {

namespace {

void json(httplib::Response& res, const nlohmann::json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// The body, a JSON object. With `known`, every key must be one of them: a misspelt key would
// otherwise be ignored and the request look obeyed, so it is refused, named.
std::optional<nlohmann::json> readJson(const httplib::Request& req, httplib::Response& res,
                                       std::initializer_list<std::string_view> known = {}) {
    auto body = nlohmann::json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        json(res, {{"ok", false}, {"error", "the body must be a JSON object"}}, 400);
        return std::nullopt;
    }
    if (known.size() == 0) return body;
    for (const auto& [key, value] : body.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            json(res, {{"ok", false}, {"error", "unknown key '" + key + "'"}}, 400);
            return std::nullopt;
        }
    }
    return body;
}

// The lesson file a control request names by its path, "/file/<uid>/<vid>.mp4".
std::optional<LessonFile> lessonAt(ServiceContext& ctx, const std::string& path) {
    static const std::regex filePath(R"(/file/([^/]+)/([^/]+)\.mp4)");
    std::smatch m;
    if (!std::regex_match(path, m, filePath)) return std::nullopt;
    return lessonFile(ctx, m[1], m[2]);
}

}  // namespace

void registerControlRoutes(httplib::Server& server, HostKind host, ServiceContext& ctx) {
    server.Post("/control/faults", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res);
        if (!body) return;
        std::string error;
        auto fault = Fault::fromJson(*body, &error);
        if (!fault) return json(res, {{"ok", false}, {"error", error}}, 400);
        ctx.faults.add(*fault);
        json(res, {{"ok", true}, {"faults", ctx.faults.list()}});
    });
    server.Get("/control/faults", [&ctx](const httplib::Request&, httplib::Response& res) {
        json(res, {{"ok", true}, {"faults", ctx.faults.list()}});
    });
    // With a content reader, the HTTP library leaves the body to the handler: a POST with no body
    // and no Content-Length (as `curl -X POST` sends) is not refused before it gets here. A body
    // that is announced is still read, so that the connection stays usable.
    server.Post("/control/reset", [&ctx](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
        if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
            reader([](const char*, size_t) { return true; });
        ctx.faults.reset();
        ctx.shares->resetSwitches();
        ctx.resetAnnouncements();
        ctx.clearApiLog();
        ctx.smtp->reset();
        ctx.resetLessons();
        json(res, {{"ok", true}});
    });
    server.Post("/control/version", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"ver", "Ver", "url", "url2", "details"});
        if (!body) return;
        ctx.setVersion(*body);
        json(res, {{"ok", true}, {"version", ctx.versionResult()}});
    });
    server.Post("/control/discount", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"IFDiscount", "Discount", "Total", "details"});
        if (!body) return;
        ctx.setDiscount(*body);
        json(res, {{"ok", true}, {"discount", ctx.discountResult()}});
    });
    server.Post("/control/news", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"pageSize", "delayMs"});
        if (!body) return;
        if (body->contains("pageSize")) {
            auto size = body->value("pageSize", 0);
            if (size < 1 || size > 200) return json(res, {{"ok", false}, {"error", "pageSize must be 1 to 200"}}, 400);
            ctx.setNewsPageSize(size);
        }
        if (auto delays = body->find("delayMs"); delays != body->end() && delays->is_object()) {
            for (const auto& [type, ms] : delays->items())
                if (ms.is_number_integer()) ctx.setNewsDelay(std::atoll(type.c_str()), ms.get<int>());
        }
        json(res, {{"ok", true}, {"pageSize", ctx.newsPageSize()}});
    });
    server.Post("/control/paid", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"orderNum"});
        if (!body) return;
        bool ok = markOrderPaid(ctx, body->value("orderNum", ""));
        json(res, {{"ok", ok}}, ok ? 200 : 404);
    });
    server.Post("/control/smtp", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"starttls", "stallAfterBodyMs"});
        if (!body) return;
        auto offer = body->find("starttls");
        auto stall = body->find("stallAfterBodyMs");
        if (offer != body->end() && !offer->is_boolean())
            return json(res, {{"ok", false}, {"error", "starttls must be true or false"}}, 400);
        if (stall != body->end() && !(stall->is_number_integer() && *stall >= 0))
            return json(res, {{"ok", false}, {"error", "stallAfterBodyMs must be a number of milliseconds"}}, 400);
        if (offer != body->end()) ctx.smtp->setOffersStartTls(offer->get<bool>());
        if (stall != body->end()) ctx.smtp->setStallAfterBody(std::chrono::milliseconds(stall->get<long long>()));
        json(res, {{"ok", true}, {"starttls", ctx.smtp->offersStartTls()}});
    });
    server.Post("/control/share", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"failNext"});
        if (!body) return;
        auto named = body->find("failNext");
        auto failure = named != body->end() && named->is_string() ? shareFailureNamed(named->get<std::string>()) : std::nullopt;
        if (!failure)
            return json(res, {{"ok", false}, {"error", "failNext must be qq.share, qq.token, microblog.post or microblog.token"}}, 400);
        ctx.shares->failNext(*failure);
        json(res, {{"ok", true}});
    });
    server.Get("/control/records", [&ctx](const httplib::Request& req, httplib::Response& res) {
        const std::string kind = req.get_param_value("kind");
        if (kind == "smtp") {
            nlohmann::json sessions = nlohmann::json::array();
            for (auto& session : ctx.smtp->sessions()) sessions.push_back({{"kind", "smtp"}, {"data", std::move(session)}});
            return json(res, {{"ok", true}, {"records", sessions}});
        }
        json(res, {{"ok", true}, {"records", ctx.records(kind)}});
    });
    server.Get("/control/sha256", [&ctx](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.get_param_value("path");
        auto file = lessonAt(ctx, path);
        if (!file) return json(res, {{"ok", false}, {"error", "no such file"}}, 404);
        json(res, {{"ok", true}, {"path", path}, {"size", file->size}, {"sha256", videoSha256(*file)}});
    });
    server.Post("/control/lesson", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto body = readJson(req, res, {"path", "change", "etag", "lastModified"});
        if (!body) return;
        auto path = body->find("path");
        auto file = path != body->end() && path->is_string() ? lessonAt(ctx, path->get<std::string>()) : std::nullopt;
        if (!file) return json(res, {{"ok", false}, {"error", "no such file"}}, 404);
        using Serving = ServiceContext::LessonServing;
        Serving serving = ctx.lessonServing(file->uid, file->vid);
        auto change = body->find("change");
        auto tag = body->find("etag");
        auto date = body->find("lastModified");
        static const std::map<std::string, Serving::EntityTag> tags = {
            {"strong", Serving::EntityTag::Strong}, {"weak", Serving::EntityTag::Weak}, {"none", Serving::EntityTag::None}};
        if ((change != body->end() && !change->is_boolean()) || (date != body->end() && !date->is_boolean()))
            return json(res, {{"ok", false}, {"error", "change and lastModified must be true or false"}}, 400);
        if (tag != body->end() && !(tag->is_string() && tags.count(tag->get<std::string>())))
            return json(res, {{"ok", false}, {"error", "etag must be strong, weak or none"}}, 400);
        if (change != body->end() && change->get<bool>()) ++serving.edition;
        if (tag != body->end()) serving.entityTag = tags.at(tag->get<std::string>());
        if (date != body->end()) serving.lastModified = date->get<bool>();
        ctx.setLessonServing(file->uid, file->vid, serving);
        json(res, {{"ok", true}, {"path", *path}, {"edition", serving.edition}});
    });
    if (host == HostKind::Main) {
        // Under the fault switches like the API, so that tests can refuse events.
        server.Post("/analytics/event",
                    withFaults(ctx, host, [&ctx](const httplib::Request& req, httplib::Response& res, const auto&) {
                        auto body = readJson(req, res);
                        if (!body) return;
                        ctx.record("analytics", *body);
                        json(res, {{"ok", true}});
                    }));
    }
}

}  // namespace qlsvc
