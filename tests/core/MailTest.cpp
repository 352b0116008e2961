// The feedback mail: composing the message, and delivering it to the mail relay of a running
// qinglan-service over STARTTLS, as the feedback screen and `qinglan-tool feedback` do.

#include "ServiceControl.h"
#include "ClientTest.h"
#include "mail/FeedbackMail.h"
#include "mail/MailDelivery.h"
#include "platform/Base64.h"
#include "platform/RunLoop.h"
#include "protocol/Envelope.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

using namespace ql;
using namespace std::chrono_literals;

namespace {

// Noon of a local date.
std::time_t localNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The message's header and body, split at the first blank line.
std::pair<std::string, std::string> split(const std::string& message) {
    size_t blank = message.find("\r\n\r\n");
    if (blank == std::string::npos) return {message, {}};
    return {message.substr(0, blank + 2), message.substr(blank + 4)};
}

// The lines of a header field (the first one and its continuations), without their CRLF.
std::vector<std::string> fieldLines(const std::string& header, const std::string& name) {
    std::vector<std::string> lines;
    size_t at = header.starts_with(name + ":") ? 0 : header.find("\r\n" + name + ":");
    if (at == std::string::npos) return lines;
    if (at) at += 2;
    do {
        size_t end = header.find("\r\n", at);
        lines.push_back(header.substr(at, end - at));
        at = end + 2;
    } while (at < header.size() && header[at] == ' ');
    return lines;
}

const MailSettings& localSettings() {
    static const MailSettings settings = [] {
        MailSettings s;
        s.mailbox = "feedback@qinglan.example";
        s.recipient = "kefu@qinglan.example";
        return s;
    }();
    return settings;
}

}  // namespace

TEST(FeedbackMail, SubjectAndHeader) {
    const std::time_t march5 = localNoon(2014, 3, 5);
    EXPECT_EQ(feedbackSubject(march5, ""), "Iphone版青岚网校移动客户端反馈，2014/03/05，游客");
    EXPECT_EQ(feedbackSubject(march5, "kaoshi2026"), "Iphone版青岚网校移动客户端反馈，2014/03/05，kaoshi2026");

    // A user id long enough for several encoded words, with four-byte characters and an attempt
    // to add a header field of its own.
    const std::string userId = "考生😀😀张三abc\r\nBcc: someone@elsewhere.example\r\n" + std::string(60, 'x') + "试";
    auto mail = *composeFeedback(localSettings(), "您好", userId, march5);
    EXPECT_EQ(mail.sender, "feedback@qinglan.example");
    EXPECT_EQ(mail.recipients, std::vector<std::string>{"kefu@qinglan.example"});  // To and blind copy: once
    auto [header, body] = split(mail.text);
    for (const char* field : {"From: feedback@qinglan.example\r\n", "To: kefu@qinglan.example\r\n", "MIME-Version: 1.0\r\n",
                              "Content-Type: text/plain; charset=UTF-8\r\n", "Content-Transfer-Encoding: 8bit\r\n"})
        EXPECT_NE(header.find(field), std::string::npos) << field;
    EXPECT_EQ(fieldLines(header, "Bcc").size(), 0u);
    EXPECT_EQ(header.find("\r\nBcc"), std::string::npos);
    ASSERT_EQ(fieldLines(header, "Date").size(), 1u);
    EXPECT_TRUE(std::regex_match(fieldLines(header, "Date")[0],
                                 std::regex(R"(Date: Wed, 05 Mar 2014 12:00:00 [+-]\d{4})")));
    ASSERT_EQ(fieldLines(header, "Message-ID").size(), 1u);
    EXPECT_TRUE(std::regex_match(fieldLines(header, "Message-ID")[0], std::regex(R"(Message-ID: <[0-9a-f.]+@qinglan\.example>)")));
    EXPECT_NE(fieldLines(header, "Message-ID"), fieldLines(split(composeFeedback(localSettings(), "您好", "", march5)->text).first, "Message-ID"));

    // The subject: encoded words of at most 75 characters on lines of at most 76, each word whole
    // UTF-8 on its own, which put together give the subject back.
    auto subjectLines = fieldLines(header, "Subject");
    ASSERT_GT(subjectLines.size(), 2u);
    std::string decoded;
    static const std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)");
    for (size_t i = 0; i < subjectLines.size(); ++i) {
        const std::string& line = subjectLines[i];
        EXPECT_LE(line.size(), 76u) << line;
        std::smatch m;
        std::string rest = line.substr(i == 0 ? std::string("Subject: ").size() : 1);
        ASSERT_TRUE(std::regex_match(rest, m, word)) << line;
        EXPECT_LE(m[0].length(), 75);
        auto bytes = base64Decode(m[1].str());
        ASSERT_TRUE(bytes) << line;
        EXPECT_TRUE(Envelope::isValidUtf8(*bytes)) << line;
        decoded += *bytes;
    }
    EXPECT_EQ(decoded, feedbackSubject(march5, userId));
    EXPECT_EQ(body, "您好\r\n");
}

TEST(FeedbackMail, BlankTexts) {
    struct Case { const char* text; bool blank; };
    for (const auto& c : {Case{"   \n", true}, Case{"", true}, Case{"\t\r\n \n", true},
                          Case{"\u3000\u00a0\u2003", true},  // ideographic, no-break and em spaces
                          Case{"  a ", false}, Case{"\n。\n", false}, Case{"\xff", false}})
        EXPECT_EQ(isBlankFeedback(c.text), c.blank) << '"' << c.text << '"';
}

TEST(FeedbackMail, BodyLineEnds) {
    struct Case { const char* typed; const char* body; };
    for (const auto& c : {Case{"a\nb", "a\r\nb\r\n"}, Case{"a\r\nb\r\n", "a\r\nb\r\n"}, Case{"a\rb\n\n", "a\r\nb\r\n\r\n"},
                          Case{"", "\r\n"}}) {
        auto body = plainTextBody(c.typed);
        EXPECT_EQ(body.transferEncoding, "8bit") << c.typed;
        EXPECT_EQ(body.text, c.body) << c.typed;
    }
    // 998 octets still fit a line; 999 do not.
    EXPECT_EQ(plainTextBody(std::string(998, 'x')).transferEncoding, "8bit");
    EXPECT_EQ(plainTextBody(std::string(999, 'x')).transferEncoding, "base64");
}

namespace {

// The mail relay of a running service.
class MailDeliveryTest : public qltest::ClientTest<RunLoop> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        settings = MailSettings::current();
    }

    nlohmann::json records(const char* kind) {
        const nlohmann::json answer = qltest::controlGet(mainHost(), std::string("/control/records?kind=") + kind);
        nlohmann::json out = nlohmann::json::array();
        for (const auto& r : answer["records"]) out.push_back(r["data"]);
        return out;
    }
    // The commands the relay was given in all sessions, e.g. "RCPT".
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (const auto& session : records("smtp"))
            for (const auto& c : session["commands"]) out.push_back(c["command"]);
        return out;
    }

    MailSettings settings;
};

}  // namespace

TEST_F(MailDeliveryTest, TextArrivesByteForByte) {
    EXPECT_EQ(settings.mailbox, "feedback@qinglan.example");
    EXPECT_FALSE(settings.caCert.empty());

    const std::string typed = "老师您好：\n课程视频在3G网络下无法播放。\n.这一行以点开头\n..两个点\n谢谢！";
    auto mail = *composeFeedback(settings, typed, "kaoshi2026", std::time(nullptr));
    auto result = deliverMail(settings, mail);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.lastReply.starts_with("250 ")) << result.lastReply;
    EXPECT_TRUE(result.error.empty());

    auto received = records("mail");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["from"], settings.mailbox);
    EXPECT_EQ(received[0]["to"], nlohmann::json::array({settings.recipient}));
    EXPECT_EQ(received[0]["login"], settings.mailbox);
    EXPECT_EQ(received[0]["tls"], true);
    const std::string message = received[0]["message"];
    EXPECT_EQ(message, mail.text);
    auto [header, body] = split(message);
    EXPECT_NE(header.find("\r\nContent-Transfer-Encoding: 8bit\r\n"), std::string::npos);
    EXPECT_EQ(header.find("\r\nBcc:"), std::string::npos);
    EXPECT_EQ(body, "老师您好：\r\n课程视频在3G网络下无法播放。\r\n.这一行以点开头\r\n..两个点\r\n谢谢！\r\n");
    EXPECT_EQ(std::regex_replace(message, std::regex("\r\n"), "").find('\n'), std::string::npos);  // no bare LF

    // STARTTLS first, then the login, one recipient.
    auto said = commands();
    std::vector<std::string> expected = {"EHLO", "STARTTLS", "EHLO", "AUTH PLAIN", "MAIL", "RCPT", "DATA"};
    ASSERT_GE(said.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + expected.size()), expected);

    // A text with letters among its spaces is sent as it is.
    ASSERT_TRUE(deliverMail(settings, *composeFeedback(settings, "  a ", "", std::time(nullptr))).ok);
    received = records("mail");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(split(received[1]["message"]).second, "  a \r\n");
}

TEST_F(MailDeliveryTest, LongLineGoesAsBase64) {
    const std::string typed = "第一行\n" + std::string(1200, 'x') + "长行\n最后一行";
    auto result = deliverMail(settings, *composeFeedback(settings, typed, "", std::time(nullptr)));
    ASSERT_TRUE(result.ok) << result.error;
    auto received = records("mail");
    ASSERT_EQ(received.size(), 1u);
    auto [header, body] = split(received[0]["message"]);
    EXPECT_NE(header.find("\r\nContent-Transfer-Encoding: base64\r\n"), std::string::npos);
    std::string joined;
    for (size_t at = 0; at < body.size();) {
        size_t end = body.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, 76u);
        joined += body.substr(at, end - at);
        at = end + 2;
    }
    EXPECT_EQ(base64Decode(joined), "第一行\r\n" + std::string(1200, 'x') + "长行\r\n最后一行\r\n");
}

TEST_F(MailDeliveryTest, FailedDeliveries) {
    // A port where nothing listens.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);

    auto wrongPassword = settings;
    wrongPassword.password = "m4kz8q2x";
    auto closedPort = settings;
    closedPort.relay = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    auto untrusted = settings;
    untrusted.caCert.clear();  // the system's store does not know the demo authority

    struct Case { const char* name; MailSettings settings; const char* reply; };
    for (const auto& c : {Case{"wrong password", wrongPassword, "535 "}, Case{"closed port", closedPort, ""},
                          Case{"untrusted certificate", untrusted, "220 "}}) {
        auto result = deliverMail(c.settings, *composeFeedback(c.settings, "反馈", "", std::time(nullptr)));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        EXPECT_TRUE(result.lastReply.starts_with(c.reply)) << c.name << ": " << result.lastReply;
    }

    // A relay without STARTTLS, offering AUTH in the clear: the client goes no further than EHLO.
    auto before = commands().size();
    ASSERT_EQ(qltest::controlPost(service.config().hosts.main, "/control/smtp", {{"starttls", false}}).response.status, 200);
    auto plain = deliverMail(settings, *composeFeedback(settings, "反馈", "", std::time(nullptr)));
    EXPECT_FALSE(plain.ok);
    auto said = commands();
    ASSERT_GT(said.size(), before);
    EXPECT_EQ(said[before], "EHLO");
    for (size_t i = before; i < said.size(); ++i) {
        EXPECT_FALSE(said[i].starts_with("AUTH")) << said[i];
        EXPECT_NE(said[i], "MAIL");
    }
    EXPECT_EQ(records("mail").size(), 0u);
}

TEST_F(MailDeliveryTest, AStalledRelayHoldsTheDeliveryNoLongerThanItsDeadline) {
    // The relay takes the body, then waits 20 s before each reply: the answer to the body, and
    // to the QUIT that follows.
    ASSERT_EQ(qltest::controlPost(mainHost(), "/control/smtp", {{"stallAfterBodyMs", 20000}}).response.status, 200);
    settings.timeout = 2s;
    const auto start = std::chrono::steady_clock::now();
    auto result = deliverMail(settings, *composeFeedback(settings, "卡住的中继", "", std::time(nullptr)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.lastReply.starts_with("354 ")) << result.lastReply;  // the last the relay said
    EXPECT_LT(took, settings.timeout + 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST_F(MailDeliveryTest, ARefusalIsQuotedAndTextThatIsNotUtf8IsNotSent) {
    // Over the relay's 10 MB: the reply that refused it, not the answer to QUIT.
    std::string typed;
    while (typed.size() < 11 * 1024 * 1024) typed += std::string(99, 'x') + "\n";
    auto large = deliverMail(settings, *composeFeedback(settings, typed, "", std::time(nullptr)));
    EXPECT_FALSE(large.ok);
    EXPECT_TRUE(large.lastReply.starts_with("552 ")) << large.lastReply;

    // Bytes that are not UTF-8 would go out labelled UTF-8: there is no message for them.
    EXPECT_FALSE(composeFeedback(settings, "反馈\xff\xfe", "", std::time(nullptr)));
    EXPECT_FALSE(composeFeedback(settings, std::string(1200, 'x') + "\xc3", "", std::time(nullptr)));  // would go as Base64
    EXPECT_FALSE(composeFeedback(settings, "反馈", "kaoshi\xe4\xb8", std::time(nullptr)));
    auto tool = qltest::runProgram({QINGLAN_TOOL_BIN, "feedback", "--config", service.configFile().string(), "反馈\xff"});
    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find("UTF-8"), std::string::npos) << tool.err;
    EXPECT_EQ(records("mail").size(), 0u);
}

TEST_F(MailDeliveryTest, BackgroundDelivery) {
    // The result comes on the main queue's thread.
    std::optional<MailResult> result;
    std::thread::id calledOn;
    auto delivery = deliverMailInBackground(settings, *composeFeedback(settings, "后台发送", "", std::time(nullptr)),
                                            [&](const MailResult& r) {
                                                result = r;
                                                calledOn = std::this_thread::get_id();
                                            });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, 20s));
    EXPECT_TRUE(result->ok) << result->error;
    EXPECT_TRUE(result->lastReply.starts_with("250 "));
    EXPECT_EQ(calledOn, std::this_thread::get_id());

    // Detached at once: the mail still goes out, the callback never runs. So too for a dropped handle.
    bool called = false;
    auto detached = deliverMailInBackground(settings, *composeFeedback(settings, "离开页面", "", std::time(nullptr)),
                                            [&](const MailResult&) { called = true; });
    detached->detach();
    deliverMailInBackground(settings, *composeFeedback(settings, "页面已关闭", "", std::time(nullptr)),
                            [&](const MailResult&) { called = true; });
    // Nothing is posted to wake the loop: look at the relay now and then, running what is due.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (records("mail").size() < 3 && std::chrono::steady_clock::now() < deadline) queue.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(records("mail").size(), 3u);
    queue.runUntil([] { return false; }, 300ms);
    EXPECT_FALSE(called);
}

TEST_F(MailDeliveryTest, ToolSendsFeedback) {
    const std::string config = service.configFile().string();
    auto sent = qltest::runProgram({QINGLAN_TOOL_BIN, "feedback", "--config", config, "--user", "kaoshi2026", "课程很好"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_TRUE(std::regex_match(sent.out, std::regex("250 [^\r\n]*\n"))) << sent.out;
    auto received = records("mail");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(split(received[0]["message"]).second, "课程很好\r\n");
    EXPECT_NE(received[0]["message"].get<std::string>().find("Subject: =?UTF-8?B?"), std::string::npos);

    auto blank = qltest::runProgram({QINGLAN_TOOL_BIN, "feedback", "--config", config, "   \n"});
    EXPECT_EQ(blank.status, 1);
    EXPECT_NE(blank.err.find(kFeedbackBlankMessage), std::string::npos);
    EXPECT_EQ(records("mail").size(), 1u);
}
