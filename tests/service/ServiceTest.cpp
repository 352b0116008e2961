// qinglan-service over loopback: every enciphered endpoint, paging, both parameter orders,
// accounts, orders and their payment, the video host with ranges, the fault switches and the
// command line.

#include "payment/PaymentOrder.h"
#include "payment/PaymentResult.h"
#include "platform/FileUtil.h"
#include "platform/Sha256.h"
#include "TestSupport.h"
#include "protocol/Envelope.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;

// Fixture whose static members are shared by every test of the suite: SetUpTestSuite starts one
// service process and TearDownTestSuite deletes it. Each test therefore sees what earlier tests
// left behind, except what /control/reset clears after each test. PaymentServiceTest derives from
// it and so gets its own process for its own suite.
class ServiceTest : public ::testing::Test {
protected:
    // A failed start is reported for the whole suite; service_ stays set, so TearDownTestSuite
    // still deletes the process.
    static void SetUpTestSuite() {
        service_ = new qltest::ServiceProcess();
        ASSERT_TRUE(service_->ok());
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    // Runs after every test, passed or failed, so a switch left armed (one without "once"), a
    // changed lesson file or an altered version file does not reach the next test.
    void TearDown() override { control("/control/reset", json::object()); }

    // Dereferences service_, so it is only usable between SetUpTestSuite and TearDownTestSuite.
    static const ql::Hosts& hosts() { return service_->config().hosts; }
    static httplib::Client client(const std::string& host) {
        httplib::Client c("http://" + host);
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }
    // The sealed parameters travel as the single query value p, exactly as Envelope returns them.
    static std::string apiPath(const std::string& file, const std::string& p) { return "/API/qlmobile/" + file + "?p=" + p; }

    // Sends an enciphered request and opens the answer; null when it cannot be opened.
    static json call(const std::string& host, const std::string& file, const std::string& params, bool raw = false) {
        // raw picks Envelope::sealRaw instead of seal; BothParameterOrdersOpen expects both forms
        // to give the same answer.
        auto res = client(host).Get(apiPath(file, raw ? ql::Envelope::sealRaw(params) : ql::Envelope::seal(params)));
        // A transport failure and a non-200 status both give a JSON null, so callers that check
        // is_object() or index a key catch either case.
        if (!res || res->status != 200) return nullptr;
        auto text = ql::Envelope::open(res->body);
        if (!text) return nullptr;
        // Parsing without exceptions turns a malformed answer into a discarded value that fails
        // is_object(), instead of aborting the test with an exception.
        return json::parse(*text, nullptr, false);
    }
    // Control calls always go to the main host. A transport failure gives null, so a later ["ok"]
    // comparison fails instead of throwing.
    static json control(const std::string& path, const json& body) {
        auto res = client(hosts().main).Post(path, body.dump(), "application/json");
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    // Every switch a test relies on must first be accepted ("ok": true), so a refused switch
    // cannot pass silently as an unfaulted request.
    static void fault(const json& f) { ASSERT_EQ(control("/control/faults", f)["ok"], true); }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static qltest::ServiceProcess* service_;
};
qltest::ServiceProcess* ServiceTest::service_ = nullptr;

// Used to compare a downloaded body with the checksum /control/sha256 reports.
std::string sha256(const std::string& data) { return ql::Sha256::of(data); }

// Sends `request` byte for byte on a new connection to "127.0.0.1:port"; the answer's status line.
std::string statusLine(const std::string& hostPort, const std::string& request) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(hostPort.substr(hostPort.find(':') + 1))));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // When the socket, connect or send fails, answer stays empty and the function returns an empty
    // string.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buf[512];
        // Reads only until the first CRLF has arrived or the peer stops sending; the rest of the
        // response is left unread, because only the status line matters.
        for (ssize_t n; answer.find("\r\n") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // If no CRLF arrived, find gives npos and the whole partial answer is returned.
    return answer.substr(0, answer.find("\r\n"));
}

// The client's video-id extraction, written independently from the service's address builder.
struct Ids {
    // The two path pieces of a lesson file on the video host, used as /file/<uid>/<vid>.mp4.
    std::string uid, vid;
};
// Tells the address layouts apart only by fixed character offsets, so it depends on the exact
// length of each address prefix. Layouts are tried in order: "videoID" at 41, "videoID" at 43,
// "vid" at 41 and "vid" at 48.
std::optional<Ids> extract(const std::string& url, bool openCourse) {
    // The size check comes first because std::string::compare throws out_of_range when pos is past
    // the end.
    auto at = [&](size_t pos, const char* text) { return url.size() >= pos + std::strlen(text) && url.compare(pos, std::strlen(text), text) == 0; };
    // A piece that would run past the end comes back empty instead of throwing, so a short address
    // yields empty ids and the video request fails instead.
    auto sub = [&](size_t pos, size_t n) { return url.size() >= pos + n ? url.substr(pos, n) : std::string(); };
    // The vid starts at 66. When "&autoStart" sits at 82 (66 + 16), the vid is 16 characters;
    // otherwise 32 are taken.
    if (at(41, "videoID")) return Ids{sub(49, 16), sub(66, at(82, "&autoStart") ? 16 : 32)};
    if (at(43, "videoID")) return Ids{sub(51, 16), sub(68, 16)};
    // The length guard keeps the short "vid" form from being read past its end.
    if (at(41, "vid") && url.size() >= 68) {
        // Only open-course addresses with "&autoStart" at 101 take a 32-character vid from 45 and
        // the uid from 85; every other "vid" at 41 address takes 16 characters from 45 and the uid
        // from 69.
        if (openCourse && at(101, "&autoStart")) return Ids{sub(85, 16), sub(45, 32)};
        return Ids{sub(69, 16), sub(45, 16)};
    }
    if (at(48, "vid") && url.size() >= 68) return Ids{sub(76, 16), sub(52, 16)};
    // No known layout matched; check() asserts that this never happens for a served address.
    return std::nullopt;
}

// Each endpoint must answer on all three hosts with its expected keys, and its list key must hold
// at least one row.
TEST_F(ServiceTest, EveryEncipheredEndpointAnswersWithItsKeys) {
    struct Case {
        const char* file;
        std::string params;
        const char* list;  // the key of the answer's list, which these parameters fill; none: no list
        std::vector<const char*> keys;  // the other keys
        // Login and registration are sent in the raw parameter form; the others use seal.
        bool raw = false;
    };
    const std::vector<Case> cases = {
        {"login.php", "username=kaoshi2026&password=qinglan123", nullptr, {"user"}, true},
        {"reg.php", "username=&password=&useremail=&repassword=", nullptr, {"error"}, true},
        {"account.php", "cl_userName=kaoshi2026", "account_list", {"returncode"}},
        {"class.php", "userid=20261&username=qinglan123", "classlist", {"returncode"}},
        {"lessonlist.php", "userid=20261&classid=10001&", "lessonlist", {"next", "returncode"}},
        {"lessonlist.php", "userid=20261&classid=10015&", "pactclass", {"next", "returncode"}},
        {"student.php", "username=qinglan123&lessonid=1000101&title=开班导学", nullptr, {"returncode"}},
        {"openclass_list.php", "openclassid=7", "openclass_list", {"next", "returncode"}},
        {"openclass_list_1.php", "openclassid=1", "openclass_list_1", {"returncode"}},
        {"consult_recommend.php", "typeid[]=189&typeid[]=1826&typeid[]=2044&", "consult_list_arr", {"returncode"}},
        {"headline.php", "typeid=2000", "headline_arr", {"returncode"}},
        {"consult.php", "typeid=1831", "consult_list_arr", {"next", "returncode"}},
        {"consult_article_mobStyle.php", "consultid=30001&typeid=2000", "consult_article", {"returncode"}},
        {"consult_article.php", "consultid=32001&typeid=1826", "consult_article", {"returncode"}},
        {"Classification_Search.php", "CategoryId=2&ProvinceId=32&SubjectName=0", "Market_classlist", {"next", "returncode"}},
        {"Keyword_Search.php", "keyword=申论", "keyword_classlist", {"next", "returncode"}},
        {"Class_Details.php", "NetclassId=10001", "classdel", {"returncode"}},
        {"order.php", "userid=20261&ordertypeclassid=1", "orderList", {"next", "returncode"}},
        {"order_info.php", "userid=20261&orderid=4", "orderinfo", {"returncode"}},
    };
    for (const auto& c : cases) {
        // Labels each failure with the endpoint, since the same loop body checks every case.
        SCOPED_TRACE(c.file);
        // Every endpoint answers on the main, content and site hosts alike.
        for (const auto& host : {hosts().main, hosts().content, hosts().site}) {
            json answer = call(host, c.file, c.params, c.raw);
            // A fatal failure here ends the whole test, so the remaining cases and hosts are not
            // tried.
            ASSERT_TRUE(answer.is_object()) << host;
            for (const char* key : c.keys) EXPECT_TRUE(answer.contains(key)) << key;
            // A list, with rows: the "null" of an empty answer is no list.
            if (c.list) {
                // Empty lists come back as the string "null", which is_array() rejects, so these
                // parameters must select data.
                EXPECT_TRUE(answer[c.list].is_array() && !answer[c.list].empty()) << c.list << ": " << answer[c.list].dump();
            }
        }
    }
}

// Checks that exact Chinese titles, HTML markup and literal '%' come back unchanged through
// sealing and opening.
TEST_F(ServiceTest, AnswersKeepChineseTextAndPercentSigns) {
    json article = call(hosts().main, "consult_article_mobStyle.php", "consultid=30001&typeid=2000");
    ASSERT_TRUE(article["consult_article"].is_array());
    const json& a = article["consult_article"][0];
    EXPECT_EQ(a["title"], "2026年度国考报名今日启动 计划招录3.96万人");
    std::string body = a["body"];
    // Table and image tags, a colour code and the "#p#…#e#" marker must all survive inside the
    // article body.
    for (const char* part : {"<table", "<img alt=", "#ff0000", "#p#副标题#e#"}) EXPECT_NE(body.find(part), std::string::npos) << part;
    json classes = call(hosts().content, "class.php", "userid=20261&username=x");
    EXPECT_EQ(classes["classlist"][0]["learning"], "35%");  // a literal percent survives the escaping
    // An unknown article gives the string "null" in place of the list, not a JSON null.
    EXPECT_EQ(call(hosts().main, "consult_article.php", "consultid=999999&typeid=1")["consult_article"], "null");
}

// Brotli is never chosen: the library's encoder runs at its slowest quality, milliseconds for every
// answer. Whatever else the client accepts is honoured.
TEST_F(ServiceTest, AnswersAreCompressedWithGzipNeverBrotli) {
    const std::string path = apiPath("Class_Details.php", ql::Envelope::seal("NetclassId=10001"));
    // Each pair gives the Accept-Encoding sent and the Content-Encoding expected; an empty
    // expectation means no such header, because get_header_value returns "" when a header is
    // missing.
    const std::pair<const char*, const char*> cases[] = {
        {"br", ""}, {"gzip, deflate, br, zstd", "gzip"}, {"br;q=1.0, gzip;q=0.5", "gzip"}, {"", ""}};
    for (const auto& [accepted, encoding] : cases) {
        auto c = client(hosts().main);
        // With decompression off, the header and the body arrive exactly as the service sent them.
        c.set_decompress(false);
        httplib::Headers headers;
        // The empty case sends no Accept-Encoding at all, which is not the same as sending an
        // empty value.
        if (*accepted) headers.emplace("Accept-Encoding", accepted);
        auto res = c.Get(path, headers);
        ASSERT_TRUE(res) << accepted;
        EXPECT_EQ(res->get_header_value("Content-Encoding"), encoding) << accepted;
    }
    // With decompression left on, a gzip answer that still opens shows that compression wraps the
    // envelope without changing it.
    auto res = client(hosts().main).Get(path, {{"Accept-Encoding", "gzip, br"}});
    ASSERT_TRUE(res);
    EXPECT_TRUE(ql::Envelope::open(res->body));
}

// Across three pages of type 189, ids must never repeat and next must fall to 0 on the last page.
TEST_F(ServiceTest, PagingUsesTheLastPageAndAnnouncesNext) {
    json first = call(hosts().content, "consult.php", "typeid=189");
    json second = call(hosts().content, "consult.php", "typeid=189&page=2");
    // Two page keys are sent; the service must take the last one, so this is page 3.
    json third = call(hosts().content, "consult.php", "typeid=189&page=2&page=3");
    EXPECT_EQ(first["next"], 1);
    EXPECT_EQ(second["next"], 1);
    EXPECT_EQ(third["next"], 0);
    EXPECT_EQ(first["consult_list_arr"].size(), 10u);
    std::set<std::string> ids;
    for (const auto* page : {&first, &second, &third})
        for (const auto& row : (*page)["consult_list_arr"]) EXPECT_TRUE(ids.insert(row["id"].get<std::string>()).second);
    // The first page holds 10 rows; the 22 distinct ids mean the other two pages add 12 more.
    EXPECT_EQ(ids.size(), 22u);
    // Newest first, with publication times in the past.
    auto now = std::time(nullptr);
    // pubdate is a string of seconds since the epoch, compared with the test's own clock.
    EXPECT_LE(std::stoll(first["consult_list_arr"][0]["pubdate"].get<std::string>()), now);
    EXPECT_GT(std::stoll(first["consult_list_arr"][0]["pubdate"].get<std::string>()),
              std::stoll(first["consult_list_arr"][1]["pubdate"].get<std::string>()));
    // The catalogue search doubles its ampersands once paging has begun.
    json mall2 = call(hosts().main, "Classification_Search.php", "CategoryId=1&ProvinceId=100&SubjectName=0&&page=2");
    EXPECT_EQ(mall2["next"], 0);
    // Five rows with next 0 means this second catalogue page is also the last.
    EXPECT_EQ(mall2["Market_classlist"].size(), 5u);
    json beyond = call(hosts().content, "openclass_list.php", "openclassid=8&page=9");
    // A page past the end gives the string "null", not an empty array.
    EXPECT_EQ(beyond["openclass_list"], "null");
}

TEST_F(ServiceTest, BothParameterOrdersOpen) {
    json escaped = call(hosts().main, "Keyword_Search.php", "keyword=国考面试");
    json raw = call(hosts().main, "Keyword_Search.php", "keyword=国考面试", true);
    ASSERT_TRUE(escaped["keyword_classlist"].is_array());
    // The escaped and raw forms must produce identical answers, row for row.
    EXPECT_EQ(escaped, raw);
    EXPECT_NE(escaped["keyword_classlist"][0]["Title"].get<std::string>().find("国考面试"), std::string::npos);
    // A value holding '%' reaches the service escaped and comes back as typed.
    json recorded = call(hosts().main, "student.php", "username=50%off&lessonid=7&title=讲评 100%");
    EXPECT_EQ(recorded["returncode"], 1);
    auto records = client(hosts().main).Get("/control/records?kind=student");
    ASSERT_TRUE(records);
    // back() is the newest student record, which is the one this call just made.
    json last = json::parse(records->body)["records"].back()["data"];
    EXPECT_EQ(last["username"], "50%off");
    EXPECT_EQ(last["title"], "讲评 100%");
}

// '_', '%' and '\' must match only themselves. No title contains them, so each search gives
// "null".
TEST_F(ServiceTest, KeywordSearchFindsWildcardsAsText) {
    // A plain keyword must still find rows, so the "null" answers below cannot come from a search
    // that always fails.
    EXPECT_TRUE(call(hosts().main, "Keyword_Search.php", "keyword=申论")["keyword_classlist"].is_array());
    for (const char* keyword : {"keyword=_", "keyword=%", "keyword=申_", "keyword=\\"}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(call(hosts().main, "Keyword_Search.php", keyword)["keyword_classlist"], "null");
    }
}

TEST_F(ServiceTest, LoginAndRegistrationReturnCodes) {
    struct Case {
        const char* file;
        std::string params;
        // Other values are the error's returncode: -1 a blank field, -2 rejected credentials or
        // name, -3 a malformed email, -4 passwords that differ, -5 a name in use, -6 an email in
        // use.
        int code;  // 1: a "user" answer
    };
    // Cases run in order against one service, so the duplicate and login cases after the
    // registration of 青岚新学员01 depend on that registration succeeding.
    const std::vector<Case> cases = {
        {"login.php", "username=kaoshi2026&password=qinglan123", 1},
        {"login.php", "username=kaoshi2026&password=wrong", -2},
        {"login.php", "username=nobody_here&password=qinglan123", -2},
        {"login.php", "username=&password=qinglan123", -1},
        {"login.php", "username=kaoshi2026&password=", -1},
        {"reg.php", "username=newstudent&password=&useremail=a@b.cn&repassword=", -1},
        {"reg.php", "username=短名字&password=p1&useremail=a@b.cn&repassword=p1", -2},
        {"reg.php", "username=newstudent&password=p1&useremail=not-an-email&repassword=p1", -3},
        {"reg.php", "username=newstudent&password=p1&useremail=new@student.cn&repassword=p2", -4},
        {"reg.php", "username=kaoshi2026&password=p1&useremail=other@student.cn&repassword=p1", -5},
        {"reg.php", "username=newstudent&password=p1&useremail=KAOSHI2026@qinglanwx.cn&repassword=p1", -6},
        {"reg.php", "username=青岚新学员01&password=p%1 x&useremail=new@student.cn&repassword=p%1 x", 1},
        {"reg.php", "username=青岚新学员01&password=p1&useremail=new2@student.cn&repassword=p1", -5},
        {"login.php", "username=青岚新学员01&password=p%1 x", 1},
        // Names that cannot be told apart, shown, or stored in one line.
        {"reg.php", "username=KAOSHI2026&password=p1&useremail=upper@student.cn&repassword=p1", -5},
        {"reg.php", "username=      &password=p1&useremail=blank@student.cn&repassword=p1", -1},
        {"reg.php", "username=\u3000\u3000\u3000\u3000\u3000\u3000&password=p1&useremail=blank@student.cn&repassword=p1", -1},
        {"reg.php", "username=new\tstudent&password=p1&useremail=tab@student.cn&repassword=p1", -2},
        {"reg.php", "username=newstudent\x7f&password=p1&useremail=del@student.cn&repassword=p1", -2},
        {"reg.php", "username=" + std::string(900, 'n') + "&password=p1&useremail=long@student.cn&repassword=p1", -2},
        {"reg.php", "username=" + std::string(33, 'n') + "&password=p1&useremail=long@student.cn&repassword=p1", -2},
        {"reg.php", "username=" + std::string(32, 'n') + "&password=p1&useremail=long@student.cn&repassword=p1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        json answer = call(hosts().main, c.file, c.params, true);
        ASSERT_TRUE(answer.is_object());
        if (c.code == 1) {
            ASSERT_TRUE(answer.contains("user"));
            // A successful answer must name the user with a non-empty userid.
            EXPECT_FALSE(answer["user"]["userid"].get<std::string>().empty());
        } else {
            EXPECT_FALSE(answer.contains("user"));
            EXPECT_EQ(answer["error"]["returncode"], c.code);
        }
    }
}

// Creates an order for two classes, finds it in the unprocessed list, reads its details, then
// marks it paid through the control API and expects the classes to be owned.
TEST_F(ServiceTest, OrderIsCreatedListedAndPaid) {
    json account = call(hosts().main, "account.php", "cl_userName=kaoshi2026")["account_list"][0];
    EXPECT_EQ(account["Userid"], "20261");
    EXPECT_EQ(account["Userpoint"], 1280);
    std::string params = "currentusername=kaoshi2026&currentuserid=20261&strClassId=10005,10006&ConSignee=张晓岚"
                         "&Province=beijing&City=1&Address=北京市海淀区&tel=&Phone=13811112026&ZipCode=100083"
                         "&Email=kaoshi2026@qinglanwx.cn&InvoiceHead=&Discount=0&IFDiscount=0&Total=0";
    json created = call(hosts().main, "order_buy3.php", params);
    ASSERT_TRUE(created["CreateOrderinfo"].is_array());
    std::string number = created["CreateOrderinfo"][0]["OrderNum"];
    // MoneySum comes back as a string, not a number.
    EXPECT_EQ(created["CreateOrderinfo"][0]["MoneySum"], "398");  // 199 + 199, below the campaign's threshold

    json unpaid = call(hosts().main, "order.php", "userid=20261&ordertypeclassid=0");
    bool listed = false;
    // Other unpaid orders may already exist, so the new order is found by its number.
    for (const auto& order : unpaid["orderList"])
        if (order["OrderNum"] == number) {
            listed = true;
            EXPECT_EQ(order["orderstatus"], "未处理");
            // jj lists one entry for each class in strClassId, 10005 and 10006.
            EXPECT_EQ(order["jj"].size(), 2u);
            json info = call(hosts().main, "order_info.php", "userid=20261&orderid=" + order["OrderID"].get<std::string>());
            EXPECT_EQ(info["orderinfo"][0]["ConSignee"], "张晓岚");
            // Another userid asking for the same order id gets "-2" in place of the details.
            EXPECT_EQ(call(hosts().main, "order_info.php", "userid=20262&orderid=" + order["OrderID"].get<std::string>())["orderinfo"],
                      "-2");
        }
    EXPECT_TRUE(listed);
    // A username that does not match the userid creates no order.
    EXPECT_EQ(call(hosts().main, "order_buy3.php", "currentusername=gongkao_xiaoli&currentuserid=20261&strClassId=10005")
                  ["CreateOrderinfo"],
              "null");

    // Marks the order paid without going through the payment client.
    EXPECT_EQ(control("/control/paid", {{"orderNum", number}})["ok"], true);
    // class.php is queried with a made-up username, so ownership here follows the userid.
    json classes = call(hosts().content, "class.php", "userid=20261&username=x");
    std::set<std::string> owned;
    for (const auto& c : classes["classlist"]) owned.insert(c["classid"]);
    EXPECT_TRUE(owned.count("10005") && owned.count("10006"));
    // User 20262 gets no lessons for class 10001.
    EXPECT_EQ(call(hosts().main, "lessonlist.php", "userid=20262&classid=10001&")["lessonlist"], "null");
}

// Every lesson address served, over up to four pages of five courses and four open-class kinds,
// must extract to a file the video host serves. All four address layouts must occur.
TEST_F(ServiceTest, EveryLessonAddressLeadsToAFileOnTheVideoHost) {
    auto video = client(hosts().video);
    std::set<int> layouts;
    auto check = [&](const std::string& url, bool openCourse) {
        SCOPED_TRACE(url);
        auto ids = extract(url, openCourse);
        ASSERT_TRUE(ids);
        // An 8-byte range covers the first box header; an MP4 file's first box has its type at
        // bytes 4 to 7, which must be "ftyp".
        auto res = video.Get("/file/" + ids->uid + "/" + ids->vid + ".mp4", {{"Range", "bytes=0-7"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 206);
        EXPECT_EQ(res->body.substr(4, 4), "ftyp");
    };
    for (const char* course : {"10001", "10012", "10004", "10009", "30001"}) {
        std::string pages;
        for (int page = 1; page < 5; ++page) {
            // pages grows to "&page=2&page=3…"; the service takes the last page key, as
            // PagingUsesTheLastPageAndAnnouncesNext checks.
            json answer = call(hosts().main, "lessonlist.php", std::string("userid=20261&classid=") + course + "&" + pages);
            for (const auto& lesson : answer["lessonlist"]) {
                std::string url = lesson["fileurl"];
                check(url, false);
                // Uses the same offsets and order as extract(): layout 4 covers everything else,
                // including "vid" at 48.
                layouts.insert(url.compare(41, 7, "videoID") == 0 ? 1 : url.compare(43, 7, "videoID") == 0 ? 2
                                                                 : url.compare(41, 3, "vid") == 0       ? 3
                                                                                                        : 4);
            }
            // Stops at the first page whose next is not 1.
            if (answer["next"] != 1) break;
            pages += "&page=" + std::to_string(page + 1);
        }
    }
    EXPECT_EQ(layouts, (std::set<int>{1, 2, 3, 4}));
    // Kind 1 and kinds 6 to 8 of open classes; their addresses use the open-course rules of
    // extract().
    for (int kind : {1, 6, 7, 8}) {
        // Kept in a variable: a range over a member of a temporary answer would read a dead object.
        const json lessons = call(hosts().content, "openclass_list.php", "openclassid=" + std::to_string(kind))["openclass_list"];
        ASSERT_TRUE(lessons.is_array() && !lessons.empty()) << kind;
        for (const auto& lesson : lessons)
            if (!lesson["netopenvideourl"].get<std::string>().empty()) check(lesson["netopenvideourl"], true);
    }
}

// Checks ranges on the large file, past-end and suffix ranges, a whole lesson file against its
// checksum, and 404 for an unknown file.
TEST_F(ServiceTest, VideoHostServesRanges) {
    auto video = client(hosts().video);
    const std::string large = "/file/LARGEFILEUSER001/LARGEFILEVIDEO01.mp4";
    auto middle = video.Get(large, {{"Range", "bytes=78643200-78643299"}});
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->status, 206);
    // 78643200 to 78643299 inclusive is 100 bytes, and the total in Content-Range is the file's
    // full size.
    EXPECT_EQ(middle->get_header_value("Content-Range"), "bytes 78643200-78643299/157286400");
    EXPECT_EQ(middle->body.size(), 100u);
    auto overlap = video.Get(large, {{"Range", "bytes=78643250-78643349"}});
    ASSERT_TRUE(overlap);
    // The second range starts 50 bytes later, so its first 50 bytes are the middle range's last
    // 50. The same offset must always give the same bytes.
    EXPECT_EQ(middle->body.substr(50), overlap->body.substr(0, 50));
    auto past = video.Get(large, {{"Range", "bytes=157286400-"}});
    ASSERT_TRUE(past);
    EXPECT_EQ(past->status, 416);
    EXPECT_EQ(past->get_header_value("Content-Range"), "bytes */157286400");
    auto tail = video.Get(large, {{"Range", "bytes=-10"}});
    ASSERT_TRUE(tail);
    // A suffix range of 10 gives the last ten bytes: 157286400 − 10 = 157286390 through 157286399.
    EXPECT_EQ(tail->get_header_value("Content-Range"), "bytes 157286390-157286399/157286400");
    // The large file's size, without fetching it.
    auto info = json::parse(video.Get("/control/sha256?path=" + large)->body);
    EXPECT_EQ(info["size"], 157286400);

    // A whole lesson file: 200, and the checksum the control API tells.
    json lessons = call(hosts().main, "lessonlist.php", "userid=20261&classid=10004&");
    std::string downloadUrl = lessons["lessonlist"][0]["downLoadurl"];
    // The download address is a full URL; the path from "/file/" onward is what the video client
    // requests.
    std::string path = downloadUrl.substr(downloadUrl.find("/file/"));
    auto whole = video.Get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    json sum = json::parse(video.Get("/control/sha256?path=" + path)->body);
    // The checksum endpoint must describe exactly the bytes a plain GET returns.
    EXPECT_EQ(sum["size"], whole->body.size());
    EXPECT_EQ(sum["sha256"], sha256(whole->body));
    EXPECT_EQ(video.Get("/file/NOSUCHUSER000000/NOSUCHVIDEO00000.mp4")->status, 404);
}

// Every lesson file is a playable clip (index first) padded to the lesson's size by one "free"
// box, so its top-level boxes add up to exactly the size the host states.
TEST_F(ServiceTest, LessonFilesAreThePlayableClipPaddedToTheirSize) {
    auto video = client(hosts().video);
    json lessons = call(hosts().main, "lessonlist.php", "userid=20261&classid=10004&");
    std::string lesson = lessons["lessonlist"][0]["downLoadurl"];
    for (const std::string& path : {std::string("/file/LARGEFILEUSER001/LARGEFILEVIDEO01.mp4"), lesson.substr(lesson.find("/file/"))}) {
        SCOPED_TRACE(path);
        // The total size, taken from the control API instead of by downloading the file.
        const std::uint64_t size = json::parse(video.Get("/control/sha256?path=" + path)->body)["size"];
        std::vector<std::string> types;
        std::uint64_t at = 0;
        // Walks the top-level boxes one header at a time. The cap of 20 ends the walk if the sizes
        // never reach the end.
        while (at < size && types.size() < 20) {
            // 16 bytes cover a 4-byte size, a 4-byte type and an 8-byte large size when present.
            auto head = video.Get(path, {{"Range", "bytes=" + std::to_string(at) + "-" + std::to_string(at + 15)}});
            ASSERT_TRUE(head);
            auto byte = [&](int i) { return std::uint64_t(static_cast<unsigned char>(head->body[i])); };
            // Box sizes are big-endian. For example, the bytes 00 00 00 20 give 32.
            std::uint64_t boxSize = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
            if (boxSize == 1) {  // a 64-bit size follows the type
                boxSize = 0;
                for (int i = 8; i < 16; ++i) boxSize = boxSize << 8 | byte(i);
            }
            types.push_back(head->body.substr(4, 4));
            // A size under 8, such as 0, would not move past the header and the walk would never
            // advance, so it fails here.
            ASSERT_GE(boxSize, 8u) << types.back();
            at += boxSize;
        }
        // The last box must end exactly at the size the host states, with nothing missing or left
        // over.
        EXPECT_EQ(at, size) << "the boxes add up to the file";
        ASSERT_GE(types.size(), 4u);
        EXPECT_EQ(types.front(), "ftyp");
        EXPECT_EQ(types.back(), "free");
        auto moov = std::find(types.begin(), types.end(), "moov"), mdat = std::find(types.begin(), types.end(), "mdat");
        // find gives end() for a missing type, so a missing mdat fails the second check and a
        // missing moov is never before mdat.
        EXPECT_TRUE(moov < mdat && mdat != types.end()) << "the index comes first";
    }
}

// Each block arms one kind of answer fault on a main or site path and checks what a client sees.
// Blocks that arm lasting switches reset them before the next block.
TEST_F(ServiceTest, AnswerFaults) {
    auto main = client(hosts().main);
    const std::string path = apiPath("headline.php", ql::Envelope::seal("typeid=2000"));
    {
        // once: the first matching request takes the fault and later ones are answered normally.
        fault({{"host", "main"}, {"path", "/API/qlmobile/headline.php"}, {"status500", true}, {"once", true}});
        auto res = main.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 500);
        // The 500 answer carries an HTML page, not an envelope.
        EXPECT_NE(res->body.find("<html>"), std::string::npos);
        EXPECT_EQ(main.Get(path)->status, 200);  // used up
        // Other hosts are not affected by a main-host switch.
        fault({{"host", "main"}, {"status500", true}});
        EXPECT_EQ(client(hosts().content).Get(path)->status, 200);
        control("/control/reset", json::object());
    }
    {
        // "*" matches every host. The garbled body must either not open or open to nothing.
        fault({{"host", "*"}, {"garbage", true}, {"once", true}});
        auto res = main.Get(path);
        ASSERT_TRUE(res);
        auto opened = ql::Envelope::open(res->body);
        EXPECT_TRUE(!opened || opened->empty());
    }
    {
        // A held answer comes after that of a request sent while it is held, and the service logs
        // it when it answers.
        control("/control/reset", json::object());  // an empty request log
        // Only headline.php is held, for 1000 ms, so consult.php can be answered while it waits.
        fault({{"host", "main"}, {"path", "/API/qlmobile/headline.php"}, {"delayMs", 1000}});
        // Both threads append to answered, so each append takes the mutex.
        std::mutex mutex;
        std::vector<std::string> answered;
        std::thread held([&] {
            auto res = client(hosts().main).Get(path);
            std::lock_guard lock(mutex);
            answered.push_back(res && res->status == 200 ? "held" : "held failed");
        });
        // "holding" counts requests held by the first switch. The loop polls every 5 ms for up to
        // about 5 seconds, so the second request is sent only once the held one has arrived.
        auto holding = [&] { return json::parse(main.Get("/control/faults")->body)["faults"][0]["holding"].get<int>(); };
        for (int i = 0; i < 1000 && holding() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(holding(), 1);
        auto other = main.Get(apiPath("consult.php", ql::Envelope::seal("typeid=189")));
        EXPECT_TRUE(other && other->status == 200);
        {
            std::lock_guard lock(mutex);
            // Appended only after the other request's answer has arrived, so its place in the list
            // records the order of the answers.
            answered.push_back("other");
        }
        held.join();
        EXPECT_EQ(answered, (std::vector<std::string>{"other", "held"}));
        const json log = json::parse(main.Get("/control/records?kind=api")->body);
        std::vector<std::string> logged;
        for (const auto& r : log["records"]) logged.push_back(r["data"]["file"]);
        // The request log follows the order of the answers, not of arrival: consult.php, which
        // came second, is logged first.
        EXPECT_EQ(logged, (std::vector<std::string>{"consult.php", "headline.php"}));
        const json used = json::parse(main.Get("/control/faults")->body)["faults"][0];
        // After the held answer the switch shows one match and nothing held.
        EXPECT_EQ(used["matched"], 1);
        EXPECT_EQ(used["holding"], 0);
        control("/control/reset", json::object());
    }
    {
        // The connection is cut after 16 bytes. The client must not end up with a full, non-empty
        // opened answer.
        fault({{"host", "main"}, {"dropAfterBytes", 16}, {"once", true}});
        auto res = main.Get(path);
        EXPECT_FALSE(res && res->status == 200 && ql::Envelope::open(res->body).has_value() &&
                     !ql::Envelope::open(res->body)->empty());
    }
    {
        // A throttled image must arrive whole and equal to an unthrottled one; bytes 1 to 3 of a
        // PNG file read "PNG".
        fault({{"host", "site"}, {"path", "/uploads/"}, {"slowBytesPerSec", 200000}, {"once", true}});
        auto slow = client(hosts().site).Get("/uploads/course/10001.png");
        ASSERT_TRUE(slow);
        EXPECT_EQ(slow->body, client(hosts().site).Get("/uploads/course/10001.png")->body);
        EXPECT_EQ(slow->body.substr(1, 3), "PNG");
    }
    // An unknown host name is refused.
    EXPECT_EQ(control("/control/faults", {{"host", "moon"}})["ok"], false);

    // A reset needs no body, not even an empty one: `curl -X POST` sends no Content-Length.
    fault({{"host", "main"}, {"status500", true}});
    EXPECT_EQ(statusLine(hosts().main, "POST /control/reset HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(main.Get(path)->status, 200);
}

// Each refused control request gets 400, and its error names the offending field. Afterwards no
// switch must be recorded and normal answers must continue.
TEST_F(ServiceTest, ControlRefusesWhatItWouldIgnore) {
    struct Case {
        const char* path;
        json body;
        const char* named;  // in the error
    };
    // The cases are a misspelt key, switches that change nothing, an option given without the
    // switch it belongs to or on a host where it has no effect, and unknown keys on the other
    // control endpoints.
    const std::vector<Case> cases = {
        {"/control/faults", {{"path", "/API"}, {"staus500", true}}, "staus500"},
        {"/control/faults", {{"path", "/API"}}, "does nothing"},
        {"/control/faults", {{"status500", false}}, "does nothing"},
        {"/control/faults", {{"delayMs", 0}, {"once", true}}, "does nothing"},
        {"/control/faults", {{"status500", true}, {"stallMs", 500}}, "stallMs"},
        {"/control/faults", {{"stallAfterBytes", 10}, {"delayMs", 5}}, "stallMs"},
        {"/control/faults", {{"status500", true}, {"garbageType", "text/plain"}}, "garbageType"},
        {"/control/faults", {{"host", "video"}, {"force416", true}, {"declareLength", false}}, "declareLength"},
        {"/control/faults", {{"host", "main"}, {"ignoreRange", true}}, "ignoreRange"},
        {"/control/faults", {{"host", "video"}, {"startShift", 4}}, "startShift"},
        {"/control/smtp", {{"startls", false}}, "startls"},
        {"/control/news", {{"pagesize", 5}}, "pagesize"},
        {"/control/version", {{"vre", "2.0"}}, "vre"},
        {"/control/share", {{"failNext", "qq.share"}, {"once", true}}, "once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto res = client(hosts().main).Post(c.path, c.body.dump(), "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_NE(json::parse(res->body).value("error", "").find(c.named), std::string::npos) << res->body;
    }
    // None of the refused requests left a switch behind.
    EXPECT_EQ(json::parse(client(hosts().main).Get("/control/faults")->body)["faults"].size(), 0u);
    EXPECT_EQ(call(hosts().main, "headline.php", "typeid=2000").is_object(), true);
    // The switch meant is taken.
    fault({{"path", "/API"}, {"status500", true}, {"once", true}});
    EXPECT_EQ(client(hosts().main).Get(apiPath("headline.php", ql::Envelope::seal("typeid=2000")))->status, 500);
}

// Each block arms one video fault with "once"; the last line checks that normal answers return
// once the switches are spent.
TEST_F(ServiceTest, VideoFaults) {
    auto video = client(hosts().video);
    const std::string file = "/file/LARGEFILEUSER001/LARGEFILEVIDEO01.mp4";
    httplib::Headers range = {{"Range", "bytes=1000-1999"}};
    // The bytes 1000 to 1999 of an unfaulted answer, for comparison with the faulted ones.
    auto expected = video.Get(file, range)->body;
    {
        // With the range ignored, the host sends the whole file as a 200.
        fault({{"host", "video"}, {"ignoreRange", true}, {"path", "/file/"}, {"once", true}});
        int status = 0;
        std::string length;
        video.Get(
            file, range,
            [&](const httplib::Response& r) {
                status = r.status;
                length = r.get_header_value("Content-Length");
                return true;
            },
            [](const char*, size_t) { return false; });  // the header is enough
        EXPECT_EQ(status, 200);
        EXPECT_EQ(length, "157286400");
    }
    {
        fault({{"host", "video"}, {"wrongStart", true}, {"once", true}});
        auto res = video.Get(file, range);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 206);
        // rfind(x, 0) tests for a prefix: the stated start must not be 1000.
        EXPECT_NE(res->get_header_value("Content-Range").rfind("bytes 1000-", 0), 0u);
        // Shifted: the bytes from another start up to the end asked, described as such.
        fault({{"host", "video"}, {"wrongStart", true}, {"startShift", -500}, {"once", true}});
        auto shifted = video.Get(file, range);
        ASSERT_TRUE(shifted);
        EXPECT_EQ(shifted->status, 206);
        EXPECT_EQ(shifted->get_header_value("Content-Range"), "bytes 500-1999/157286400");
        EXPECT_EQ(shifted->body.size(), 1500u);
        EXPECT_EQ(shifted->body.substr(500), expected);
        // startShift without wrongStart is refused.
        EXPECT_EQ(control("/control/faults", {{"host", "video"}, {"startShift", 5}})["ok"], false) << "only with wrongStart";
    }
    {
        fault({{"host", "video"}, {"wrongTotal", true}, {"once", true}});
        auto res = video.Get(file, range);
        ASSERT_TRUE(res);
        // The range part is right; only the total after the slash differs from the real size.
        EXPECT_EQ(res->get_header_value("Content-Range").rfind("bytes 1000-1999/", 0), 0u);
        EXPECT_NE(res->get_header_value("Content-Range"), "bytes 1000-1999/157286400");
    }
    {
        fault({{"host", "video"}, {"force416", true}, {"once", true}});
        EXPECT_EQ(video.Get(file, range)->status, 416);
    }
    {
        // With no declared length the cut ends the body at 300 bytes and the client takes it as
        // complete.
        fault({{"host", "video"}, {"cutAfterBytes", 300}, {"declareLength", false}, {"once", true}});
        auto res = video.Get(file, range);
        ASSERT_TRUE(res);
        EXPECT_FALSE(res->has_header("Content-Length"));
        EXPECT_EQ(res->body, expected.substr(0, 300));
    }
    // With the length declared (the default), a cut or a drop after 300 bytes leaves the body
    // short, so the request fails.
    for (const char* kind : {"cutAfterBytes", "dropAfterBytes"}) {
        SCOPED_TRACE(kind);
        fault({{"host", "video"}, {kind, 300}, {"once", true}});
        std::string got;
        auto res = video.Get(file, range, [&](const char* data, size_t n) {
            got.append(data, n);
            return true;
        });
        EXPECT_FALSE(res);  // the connection closed before the declared length arrived
        // The bytes that did arrive are still the correct first 300.
        EXPECT_EQ(got, expected.substr(0, 300));
    }
    EXPECT_EQ(video.Get(file, range)->body, expected);
}

// A lesson file carries its validators; If-Range keeps a range only for the file it names, and a
// changed lesson is another file of the same size with other validators.
TEST_F(ServiceTest, LessonFilesChangeAndHonourIfRange) {
    auto video = client(hosts().video);
    const std::string file = "/file/DLTESTUSER000001/DLTESTVIDEO00001.mp4";
    // Asks for 100 bytes at offset 1000000, with an If-Range header only when one is given.
    auto get = [&](const std::string& ifRange) {
        httplib::Headers headers = {{"Range", "bytes=1000000-1000099"}};
        if (!ifRange.empty()) headers.emplace("If-Range", ifRange);
        return video.Get(file, headers);
    };
    auto sum = [&] { return json::parse(video.Get("/control/sha256?path=" + file)->body); };
    auto published = get("");
    ASSERT_TRUE(published);
    const std::string tag = published->get_header_value("ETag"), date = published->get_header_value("Last-Modified");
    EXPECT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"') << tag;
    // The first edition's date is fixed, so the exact text can be compared.
    EXPECT_EQ(date, "Mon, 01 Sep 2025 08:00:00 GMT");
    const json before = sum();

    struct Case {
        const char* name;
        std::string ifRange;
        int status;
    };
    auto expectStatuses = [&](const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto res = get(c.ifRange);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
        }
    };
    // Only the exact strong tag or the exact date keeps the range (206). A weak form of the tag,
    // another tag or another date gives the whole file (200).
    expectStatuses({{"its tag", tag, 206}, {"its date", date, 206}, {"its tag, weak", "W/" + tag, 200},
                    {"another tag", "\"other\"", 200}, {"another date", "Sun, 31 Aug 2025 08:00:00 GMT", 200}});

    // The change makes edition 1, with the same size, other bytes, a new tag and a Last-Modified
    // one day later.
    ASSERT_EQ(control("/control/lesson", {{"path", file}, {"change", true}})["edition"], 1);
    auto changed = get("");
    ASSERT_TRUE(changed);
    EXPECT_NE(changed->body, published->body);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    EXPECT_EQ(changed->get_header_value("Last-Modified"), "Tue, 02 Sep 2025 08:00:00 GMT");
    EXPECT_EQ(sum()["size"], before["size"]);
    EXPECT_NE(sum()["sha256"], before["sha256"]);
    auto whole = video.Get(file);
    ASSERT_TRUE(whole);
    // The whole changed file matches the new checksum and still starts with an ftyp box.
    EXPECT_EQ(sha256(whole->body), sum()["sha256"]);
    EXPECT_EQ(whole->body.substr(4, 4), "ftyp");
    // The old validators now lose the range, and only the new tag keeps it.
    expectStatuses({{"the old tag", tag, 200}, {"the old date", date, 200},
                    {"the new tag", changed->get_header_value("ETag"), 206}});
    // A server that ignores If-Range answers the range anyway.
    fault({{"host", "video"}, {"ignoreIfRange", true}, {"once", true}});
    expectStatuses({{"the old tag, If-Range ignored", tag, 206}});

    // The validators sent can be chosen; a weak tag never keeps a range.
    control("/control/lesson", {{"path", file}, {"etag", "weak"}, {"lastModified", false}});
    auto weak = get("");
    ASSERT_TRUE(weak);
    EXPECT_EQ(weak->get_header_value("ETag"), "W/" + changed->get_header_value("ETag"));
    EXPECT_FALSE(weak->has_header("Last-Modified"));
    // Neither the weak tag nor the date that was not sent keeps the range.
    expectStatuses({{"the weak tag", weak->get_header_value("ETag"), 200},
                    {"the date not sent", changed->get_header_value("Last-Modified"), 200}});
    control("/control/lesson", {{"path", file}, {"etag", "none"}});
    EXPECT_FALSE(get("")->has_header("ETag"));

    // An unknown etag mode and an unknown file are both refused.
    EXPECT_EQ(control("/control/lesson", {{"path", file}, {"etag", "strongest"}})["ok"], false);
    EXPECT_EQ(control("/control/lesson", {{"path", "/file/NOSUCHUSER000000/NOSUCHVIDEO00000.mp4"}, {"change", true}})["ok"], false);
    // The reset returns the file to its first edition: the same checksum and the same tag as
    // before the change.
    control("/control/reset", json::object());
    EXPECT_EQ(sum(), before);
    EXPECT_EQ(get("")->get_header_value("ETag"), tag);
}

// The version file and the announced version can be changed through control. Also checks the
// discount answer, a news page and the recording of analytics events.
TEST_F(ServiceTest, VersionFileAndDiscountAreChangeable) {
    auto update = client(hosts().update);
    auto read = [&] { return json::parse(update.Get("/download/IOS/VD_API_ver_1_4.txt")->body)["VerResponse"]["Results"][0]; };
    EXPECT_EQ(read()["Ver"], "1.4");
    EXPECT_EQ(read()["url2"], "0");
    control("/control/version", {{"ver", "1.5"}, {"url2", "1"}, {"details", "新版本上线"}});
    EXPECT_EQ(read()["Ver"], "1.5");
    EXPECT_EQ(read()["url2"], "1");
    // The url field is a full URL on the update host; its path must be served.
    EXPECT_EQ(update.Get(read()["url"].get<std::string>().substr(("http://" + hosts().update).size()))->status, 200);
    // Discount.php answers plain JSON, not an envelope.
    json discount = json::parse(client(hosts().main).Get("/API/qlmobile/Discount.php")->body)["VerResponse"]["Results"][0];
    for (const char* key : {"IFDiscount", "Discount", "Total", "details"}) EXPECT_TRUE(discount.contains(key)) << key;
    auto page = client(hosts().main).Get("/qlnews/plus/view.php?aid=30001");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("计划招录3.96万人"), std::string::npos);
    // An article id that does not exist gives 404.
    EXPECT_EQ(client(hosts().main).Get("/qlnews/plus/view.php?aid=1")->status, 404);
    auto event = client(hosts().main).Post("/analytics/event", R"({"page":"资讯页","event":"begin"})", "application/json");
    ASSERT_TRUE(event);
    auto records = json::parse(client(hosts().main).Get("/control/records?kind=analytics")->body)["records"];
    // The newest analytics record is the event just posted.
    EXPECT_EQ(records.back()["data"]["page"], "资讯页");
}

TEST_F(ServiceTest, ContentHostAnswersOnBothLoopbackAddresses) {
    std::string port = hosts().content.substr(hosts().content.rfind(':') + 1);
    EXPECT_EQ(hosts().content.rfind("localhost:", 0), 0u);
    httplib::Client v4("127.0.0.1", std::stoi(port));
    EXPECT_EQ(v4.Get("/uploads/openclass/501.png")->status, 200);
    if (::access("/proc/net/if_inet6", F_OK) != 0) GTEST_SKIP() << "no IPv6 loopback";
    httplib::Client v6("::1", std::stoi(port));
    auto res = v6.Get("/uploads/openclass/501.png");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// Argument errors exit with 2 and write to stderr; --help exits with 0 and lists --free-ports.
TEST(ServiceCommandLine, BadArgumentsAndHelp) {
    auto bad = qltest::runProgram({QINGLAN_SERVICE_BIN, "--ports", "main=notaport"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_FALSE(bad.err.empty());
    EXPECT_EQ(qltest::runProgram({QINGLAN_SERVICE_BIN, "--frobnicate"}).status, 2);
    // --write-config given alone is refused.
    EXPECT_EQ(qltest::runProgram({QINGLAN_SERVICE_BIN, "--write-config"}).status, 2);
    auto help = qltest::runProgram({QINGLAN_SERVICE_BIN, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--free-ports"), std::string::npos);
}

// Starts its own service process, outside the shared fixture, so the announced version cannot
// affect other tests.
TEST(ServiceStart, AnnouncesTheVersionGivenOnTheCommandLine) {
    qltest::ServiceProcess service({"--announce-version", "1.6"});
    ASSERT_TRUE(service.ok());
    httplib::Client update("http://" + service.config().hosts.update);
    EXPECT_EQ(json::parse(update.Get("/download/IOS/VD_API_ver_1_4.txt")->body)["VerResponse"]["Results"][0]["Ver"], "1.6");
}

}  // namespace

namespace {

// The demo payment keys from the source tree; these tests sign with the same keys the service
// checks against.
json demoKeys() {
    return json::parse(*ql::readWholeFile(std::string(QINGLAN_SOURCE_DIR) + "/resources/service/payment-keys.json"));
}

// The text of a page's link that sends the browser back to the app.
std::string resultUrlOf(const std::string& page) {
    size_t at = page.find("id=\"back\" href=\"");
    if (at == std::string::npos) return {};
    // 16 is the length of `id="back" href="`, so at now points to the first character of the
    // address.
    at += 16;
    std::string url = page.substr(at, page.find('"', at) - at);
    // Turns every "&amp;" back into "&"; the loop handles repeated occurrences, and other entities
    // are left as they are.
    for (size_t p; (p = url.find("&amp;")) != std::string::npos;) url.replace(p, 5, "&");
    return url;
}

}  // namespace

// Payment helpers on top of ServiceTest. As a separate suite it starts and stops its own service
// process.
class PaymentServiceTest : public ServiceTest {
protected:
    // Reads the payment settings from the running service's configuration, with the main host as
    // the address base.
    static ql::PaymentSettings settings() { return ql::PaymentSettings::fromConfig(service_->config().extra, hosts().main); }
    // Buys class 10002 for user 20261 and returns its number and amount. A failed creation gives
    // an empty order.
    static ql::PaymentOrder createOrder() {
        json created = call(hosts().main, "order_buy3.php",
                            "currentusername=kaoshi2026&currentuserid=20261&strClassId=10002&ConSignee=张晓岚&Province=beijing"
                            "&City=1&Address=北京&tel=&Phone=13811112026&ZipCode=100083&Email=&InvoiceHead=");
        if (!created["CreateOrderinfo"].is_array()) return {};
        return {created["CreateOrderinfo"][0]["OrderNum"], created["CreateOrderinfo"][0]["MoneySum"]};
    }
    // "未处理" or "已到账" as the order list shows it; empty when it is not listed.
    static std::string statusOf(const ql::PaymentOrder& order) {
        for (const char* type : {"0", "1"}) {
            const json list = call(hosts().main, "order.php", std::string("userid=20261&ordertypeclassid=") + type);
            for (const auto& o : list["orderList"])
                if (o["OrderNum"] == order.orderNumber) return o["orderstatus"];
        }
        return {};
    }
    // Posts the order text as an app would hand it to the payment client. requestType must be
    // "SafePay"; "Other" is refused with 400.
    static httplib::Result handOff(const std::string& dataString, const std::string& requestType = "SafePay") {
        return client(hosts().main)
            .Post("/payclient/pay",
                  json{{"dataString", dataString}, {"fromAppUrlScheme", "QLWXSchemes"}, {"requestType", requestType}}.dump(),
                  "application/json");
    }
    // Posts a form-encoded notification to the notify path, with every character of data and
    // signature percent-encoded.
    static httplib::Result notify(const std::string& data, const std::string& signature) {
        return client(hosts().main)
            .Post(ql::kNotifyPath,
                  "notify_data=" + ql::percentEncodeAll(data) + "&sign=" + ql::percentEncodeAll(signature) + "&sign_type=RSA",
                  "application/x-www-form-urlencoded");
    }
    // Notification records in the order they were logged; back() is the newest.
    static json notifyRecords() { return controlGetJson("/control/records?kind=notify")["records"]; }
    static json controlGetJson(const std::string& path) {
        auto res = client(hosts().main).Get(path);
        return res ? json::parse(res->body, nullptr, false) : json();
    }
};

// The settings must carry the partner from the key file, both keys and the payment client's
// addresses, and the configuration file must be readable by its owner alone.
TEST_F(PaymentServiceTest, ClientConfigurationCarriesThePaymentValues) {
    auto s = settings();
    EXPECT_EQ(s.partner, demoKeys()["partner"]);
    EXPECT_TRUE(s.merchantKey && s.serviceKey);
    EXPECT_EQ(s.clientAddress, "http://" + hosts().main + "/payclient");
    // Only the path of the install address is requested, on the main host.
    auto install = client(hosts().main).Get(s.installAddress.substr(s.installAddress.find("/payclient")));
    ASSERT_TRUE(install);
    EXPECT_EQ(install->status, 200);
    // It holds the merchant's private key and the mailbox password: the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(service_->configFile().c_str(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Malformed hand-offs get 400. Orders that are unsigned, changed after signing, for another
// partner, with another notify_url or for a zero amount are refused with kStatusRefused and leave
// the order unpaid.
TEST_F(PaymentServiceTest, PaymentClientTakesOnlyOrdersSignedByTheMerchant) {
    auto order = createOrder();
    auto s = settings();
    for (const auto& [body, why] : std::vector<std::pair<std::string, const char*>>{
             {"not json", "not JSON"}, {"[]", "not an object"}, {json{{"dataString", "x"}}.dump(), "no scheme or type"}}) {
        auto res = client(hosts().main).Post("/payclient/pay", body, "application/json");
        ASSERT_TRUE(res) << why;
        EXPECT_EQ(res->status, 400) << why;
    }
    EXPECT_EQ(handOff(*order.signedString(s), "Other")->status, 400);

    std::string good = *order.signedString(s);
    auto otherPartner = s;
    otherPartner.partner = "1234567890123456";
    auto elsewhere = s;
    elsewhere.notifyUrl = "http://127.0.0.1:1/notify";
    std::string altered = good;
    // `subject="` is 9 characters, so replacing 10 also replaces the value's first character with
    // X, which breaks the signature.
    altered.replace(altered.find("subject=\""), 10, "subject=\"X");
    for (const auto& [text, why] : std::vector<std::pair<std::string, const char*>>{
             {order.orderString(s), "unsigned"},
             {altered, "text changed after signing"},
             {*order.signedString(otherPartner), "another partner"},
             {*order.signedString(elsewhere), "notify_url elsewhere"},
             {*ql::PaymentOrder{order.orderNumber, "0"}.signedString(s), "nothing to pay"}}) {
        auto res = handOff(text);
        ASSERT_TRUE(res) << why;
        auto answer = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(answer.contains("resultUrl")) << why << ": " << res->body;
        EXPECT_EQ(ql::PaymentResult::fromUrl(answer["resultUrl"].get<std::string>())->status, ql::kStatusRefused) << why;
    }
    EXPECT_EQ(statusOf(order), "未处理");
    // A correctly signed order is answered with a payment page, not a result.
    auto page = json::parse(handOff(good)->body);
    ASSERT_TRUE(page.contains("page"));
    // A ticket that was never handed out gives 404.
    EXPECT_EQ(client(hosts().main).Get("/payclient/confirm?ticket=nonesuch")->status, 404);
}

TEST_F(PaymentServiceTest, NotifyPaysOnlyASignedNotificationForTheOrdersAmount) {
    auto s = settings();
    // The merchant key ships with the client, so a client can sign an order for 1 yuan: the payment
    // client takes it, but the school does not count it as the order paid.
    auto order = createOrder();
    ASSERT_NE(order.amount, "1");
    auto cheap = ql::PaymentOrder{order.orderNumber, "1"};
    auto page = json::parse(handOff(*cheap.signedString(s))->body)["page"].get<std::string>();
    // The ticket is everything after "ticket=" (7 characters) in the page address.
    auto res = client(hosts().main).Post("/payclient/confirm", "ticket=" + page.substr(page.find("ticket=") + 7),
                                         "application/x-www-form-urlencoded");
    auto result = ql::PaymentResult::fromUrl(resultUrlOf(res->body));
    ASSERT_TRUE(result);
    // 9000 is the status the payment client reports for the completed 1-yuan payment.
    EXPECT_EQ(result->status, 9000);
    EXPECT_TRUE(result->check(cheap, s).paid());                       // a real payment of 1 yuan ...
    EXPECT_EQ(result->check(order, s).message, "签名错误");            // ... is not this order's payment
    EXPECT_EQ(statusOf(order), "未处理");
    ASSERT_FALSE(notifyRecords().empty());
    // The service logs its own notification for the cheap payment as refused, with the amount as
    // the reason.
    EXPECT_EQ(notifyRecords().back()["data"]["accepted"], false);
    EXPECT_EQ(notifyRecords().back()["data"]["reason"], "订单金额不符");

    // Notifications straight to notify_url: only the payment service's signature of the order's own
    // amount pays it.
    auto keys = demoKeys();
    auto serviceKey = ql::RsaSigningKey::fromPkcs8Base64(keys["paymentService"]["privateKey"].get<std::string>());
    auto merchantKey = ql::RsaSigningKey::fromPkcs8Base64(keys["merchant"]["privateKey"].get<std::string>());
    // The text a notification carries is the order text plus the success flag.
    std::string data = order.orderString(s) + "&success=\"true\"";
    std::string cheapData = cheap.orderString(s) + "&success=\"true\"";
    for (const auto& [text, signature, why] : std::vector<std::tuple<std::string, std::string, const char*>>{
             {data, *merchantKey->sign(data), "signed with the merchant key"},
             {data, *serviceKey->sign(cheapData), "signature of another text"},
             {data, "", "unsigned"},
             {cheapData, *serviceKey->sign(cheapData), "another amount"},
             {ql::PaymentOrder{"19990101000001", order.amount}.orderString(s) + "&success=\"true\"",
              *serviceKey->sign(ql::PaymentOrder{"19990101000001", order.amount}.orderString(s) + "&success=\"true\""),
              "no such order"}}) {
        auto answer = notify(text, signature);
        ASSERT_TRUE(answer) << why;
        // Each of these must be answered "fail" without changing the order.
        EXPECT_EQ(answer->body, "fail") << why;
    }
    EXPECT_EQ(statusOf(order), "未处理");
    // Only the payment service's signature over the order's own amount is answered "success" and
    // marks the order paid.
    EXPECT_EQ(notify(data, *serviceKey->sign(data))->body, "success");
    EXPECT_EQ(statusOf(order), "已到账");
}

// The WAP page must offer a form for the right user and amount, and the form must pay only with
// the ticket that page handed out for this order.
TEST_F(PaymentServiceTest, WapPagePaysTheOrderWhenSubmitted) {
    auto s = settings();
    auto order = createOrder();
    auto path = [&](const std::string& user, const std::string& amount) {
        std::string address = ql::PaymentOrder{order.orderNumber, amount}.wapPaymentAddress(s, user);
        // The address is full; the path from "/api/" onward is requested on the main host.
        return address.substr(address.find("/api/"));
    };
    auto web = client(hosts().main);
    auto form = web.Get(path("20261", order.amount));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("<form method=\"post\""), std::string::npos);
    EXPECT_NE(form->body.find(order.orderNumber), std::string::npos);
    EXPECT_EQ(web.Get(path("20262", order.amount))->status, 400);   // another user's order
    EXPECT_EQ(web.Get(path("20261", "1"))->status, 400);            // another amount
    // The form pays only with the single-use ticket its page handed out for this very order.
    const std::string fields = "out_user=20261&total_fee=" + order.amount + "&out_trade_no=" + order.orderNumber +
                               "&subject=" + order.orderNumber;
    auto ticketOf = [](const std::string& page) {
        std::smatch m;
        // The ticket is the lowercase hex value of the hidden field named ticket; a page without
        // one gives an empty string.
        return std::regex_search(page, m, std::regex("name=\"ticket\" value=\"([0-9a-f]+)\"")) ? m[1].str() : std::string();
    };
    const std::string ticket = ticketOf(form->body);
    ASSERT_FALSE(ticket.empty());
    // A second order, whose ticket must not pay the first one.
    auto other = createOrder();
    const std::string otherAddress = other.wapPaymentAddress(s, "20261");
    const std::string otherTicket = ticketOf(web.Get(otherAddress.substr(otherAddress.find("/api/")))->body);
    ASSERT_FALSE(otherTicket.empty());
    for (const auto& [body, why] : std::vector<std::pair<std::string, const char*>>{
             {"out_user=20261&total_fee=1&out_trade_no=" + order.orderNumber + "&ticket=" + ticket, "another amount"},
             {fields, "no ticket"},
             {fields + "&ticket=" + otherTicket, "another order's ticket"},
             {fields + "&ticket=0123456789abcdef", "a made-up ticket"}}) {
        auto res = web.Post(ql::kWapPaymentPath, body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << why;
        EXPECT_EQ(res->status, 400) << why;
        // After each refused form the order must still be unprocessed.
        EXPECT_EQ(statusOf(order), "未处理") << why;
    }

    auto paid = web.Post(ql::kWapPaymentPath, fields + "&ticket=" + ticket, "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->status, 200);
    EXPECT_NE(paid->body.find("付款成功"), std::string::npos);
    EXPECT_EQ(statusOf(order), "已到账");
    // Opening the page of a paid order shows that it is already paid.
    EXPECT_NE(web.Get(path("20261", order.amount))->body.find("已支付"), std::string::npos);
}

// One order can hold only one open payment page at a time and is paid only once. A repeated
// notification is answered "success" without paying again.
TEST_F(PaymentServiceTest, AnOrderIsPaidOnce) {
    auto s = settings();
    auto order = createOrder();
    const std::string signedText = *order.signedString(s);
    auto refusal = [&]() -> std::string {
        auto answer = json::parse(handOff(signedText)->body, nullptr, false);
        // A hand-off answered with a page, not a result, means the order was accepted for payment.
        if (!answer.contains("resultUrl")) return "taken";
        auto result = ql::PaymentResult::fromUrl(answer["resultUrl"].get<std::string>());
        return result && result->status == ql::kStatusRefused ? result->memo : "unreadable";
    };
    auto ticketOf = [](const json& answer) {
        const std::string page = answer["page"];
        return page.substr(page.find("ticket=") + 7);
    };
    // Posts the ticket to /payclient/confirm or /payclient/cancel and returns the address of the
    // page's link back to the app.
    auto press = [&](const std::string& ticket, const char* action) {
        return resultUrlOf(client(hosts().main).Post(std::string("/payclient/") + action, "ticket=" + ticket,
                                                     "application/x-www-form-urlencoded")->body);
    };
    // Counts payment-client records for this order only, since other tests' orders share the log.
    auto payments = [&] {
        int n = 0;
        const json records = controlGetJson("/control/records?kind=payclient")["records"];
        for (const auto& r : records) n += r["data"]["orderNum"] == order.orderNumber;
        return n;
    };

    // A cancelled ticket frees the order for another attempt.
    auto first = json::parse(handOff(signedText)->body);
    ASSERT_TRUE(first.contains("page"));
    // While the first page's ticket is open, a second hand-off is refused.
    EXPECT_EQ(refusal(), "该订单正在支付");  // a second tap while the first page is open
    EXPECT_EQ(ql::PaymentResult::fromUrl(press(ticketOf(first), "cancel"))->status, ql::kStatusCancelled);

    auto second = json::parse(handOff(signedText)->body);
    ASSERT_TRUE(second.contains("page"));
    // The second hand-off is allowed because the cancel freed the order.
    const std::string paid = press(ticketOf(second), "confirm");
    EXPECT_TRUE(ql::PaymentResult::fromUrl(paid)->check(order, s).paid());
    // A second confirm of the same ticket returns the same result and makes no second payment
    // record.
    EXPECT_EQ(press(ticketOf(second), "confirm"), paid);  // confirmable once: the same result again
    EXPECT_EQ(payments(), 1);
    // Once paid, further hand-offs are refused.
    EXPECT_EQ(refusal(), "订单已支付");

    // The payment service repeats its notification until it hears success: the repeat is answered
    // so, and pays nothing again.
    auto keys = demoKeys();
    auto serviceKey = ql::RsaSigningKey::fromPkcs8Base64(keys["paymentService"]["privateKey"].get<std::string>());
    const std::string data = order.orderString(s) + "&success=\"true\"";
    EXPECT_EQ(notify(data, *serviceKey->sign(data))->body, "success");
    const json last = notifyRecords().back()["data"];
    EXPECT_EQ(last["accepted"], true);
    EXPECT_EQ(last["repeated"], true);
    int newlyPaid = 0;
    const json notified = notifyRecords();
    for (const auto& r : notified)
        newlyPaid += r["data"]["orderNum"] == order.orderNumber && r["data"]["accepted"] == true && r["data"]["repeated"] == false;
    // Of all the accepted notifications for this order, exactly one paid it, the one the confirm
    // above produced; the repeat did not count.
    EXPECT_EQ(newlyPaid, 1);
    EXPECT_EQ(payments(), 1);
}
