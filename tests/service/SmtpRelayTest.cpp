// The feedback mailbox's SMTP relay of qinglan-service: the order of commands it insists on in the
// clear and over TLS (spoken through OpenSSL's command-line client), and a clean stop with a
// client still connected.

#include "TestSupport.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nlohmann::json;

int relayPort(const ql::AppConfig& config) {
    std::string relay = config.extra["mail"]["relay"];
    return std::stoi(relay.substr(relay.rfind(':') + 1));
}

// A plain TCP client of the relay.
class PlainSession {
public:
    explicit PlainSession(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // A ten-second receive timeout bounds every read, so a relay that stops answering makes
        // reply() return empty and closed() return false instead of blocking the test.
        timeval wait{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // When connect fails the descriptor is closed and fd_ becomes -1, which connected()
        // reports; the tests assert on that before using the session.
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~PlainSession() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }

    // The whole reply (all its lines); empty when the connection ended first.
    std::string reply() {
        // A reply is complete once its last line is three digits, a space, and text up to a final
        // newline. Continuation lines such as "250-STARTTLS" do not match, so "250-x\r\n250 y\r\n"
        // is read in full. Reading one byte at a time takes nothing from the next reply.
        static const std::regex last(R"((^|\n)\d{3} [^\n]*\n$)");
        std::string text;
        char c;
        while (!std::regex_search(text, last)) {
            // Both an orderly close (0) and a timeout or error (-1) end here, and any partial text
            // read so far is discarded.
            if (::recv(fd_, &c, 1, 0) != 1) return {};
            text += c;
        }
        return text;
    }
    // CRLF is appended to the command. MSG_NOSIGNAL turns a send on a connection the relay has
    // closed into an error instead of SIGPIPE, and the following reply() then returns empty.
    std::string say(const std::string& line) {
        std::string text = line + "\r\n";
        ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
        return reply();
    }
    // True when the relay has closed the connection.
    bool closed() {
        char c;
        // Only a zero-byte read (end of stream) counts as closed; a data byte or a timeout gives
        // false.
        return ::recv(fd_, &c, 1, 0) == 0;
    }

private:
    int fd_ = -1;
};

std::string plainAuth(const std::string& user, const std::string& password) {
    // The SASL PLAIN credential is an empty authorization identity, NUL, user, NUL, password, and
    // the whole string is base64-encoded.
    return ql::base64Encode(std::string(1, '\0') + user + std::string(1, '\0') + password);
}

// The codes of the final reply lines in a transcript, in order.
std::vector<int> replyCodes(const std::string& transcript) {
    std::vector<int> codes;
    // Only lines beginning with three digits and a space match, so each multi-line reply yields
    // exactly one code: the code of its final line.
    static const std::regex final(R"((?:^|\n)(\d{3}) )");
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), final); it != std::sregex_iterator(); ++it)
        codes.push_back(std::stoi((*it)[1]));
    return codes;
}

}  // namespace

TEST(SmtpRelay, CommandOrder) {
    qltest::ServiceProcess service;
    ASSERT_TRUE(service.ok());
    const json mail = service.config().extra["mail"];
    const std::string mailbox = mail["mailbox"], password = mail["password"], recipient = mail["recipient"];

    // In the clear, nothing but the greeting, EHLO and STARTTLS get anywhere.
    PlainSession plain(relayPort(service.config()));
    ASSERT_TRUE(plain.connected());
    EXPECT_TRUE(plain.reply().starts_with("220 "));
    // MAIL before any EHLO is refused with 503.
    EXPECT_TRUE(plain.say("MAIL FROM:<" + mailbox + ">").starts_with("503 "));  // no EHLO yet
    std::string ehlo = plain.say("EHLO tester");
    EXPECT_NE(ehlo.find("STARTTLS\r\n"), std::string::npos) << ehlo;
    // AUTH is not advertised before TLS.
    EXPECT_EQ(ehlo.find("AUTH"), std::string::npos) << ehlo;
    struct Step { std::string command; const char* reply; };
    // Before STARTTLS, AUTH and MAIL get 530, RCPT and DATA get 503 for want of MAIL, and STARTTLS
    // with an argument gets 501. QUIT gets 221 and is expected to end the connection.
    for (const auto& step : {Step{"AUTH PLAIN " + plainAuth(mailbox, password), "530 "}, Step{"MAIL FROM:<" + mailbox + ">", "530 "},
                             Step{"RCPT TO:<" + recipient + ">", "503 "}, Step{"DATA", "503 "}, Step{"NOOP", "250 "},
                             Step{"RSET", "250 "}, Step{"FROB", "502 "}, Step{"STARTTLS now", "501 "}, Step{"QUIT", "221 "}})
        EXPECT_TRUE(plain.say(step.command).starts_with(step.reply)) << step.command;
    EXPECT_TRUE(plain.closed());

    // Over TLS, with the relay's certificate checked against the configured authority.
    qltest::TempDir dir;
    const std::string ca = (dir.path() / "ca.pem").string();
    // The configured authority is written to a file so openssl can verify the relay's certificate
    // for the name localhost.
    std::ofstream(ca) << mail["caCert"].get<std::string>();
    const std::string script = "EHLO tester\r\n"
                               "MAIL FROM:<" + mailbox + ">\r\n"                           // 530: no login yet
                               "AUTH PLAIN " + plainAuth(mailbox, "wrong") + "\r\n"        // 535
                               "AUTH LOGIN\r\n" + ql::base64Encode(mailbox) + "\r\n"        // 334, 334
                                   + ql::base64Encode(password) + "\r\n"                    // 235
                               "AUTH PLAIN " + plainAuth(mailbox, password) + "\r\n"       // 503: logged in already
                               "RCPT TO:<" + recipient + ">\r\n"                          // 503: no MAIL
                               "MAIL FROM:<" + mailbox + "> SIZE=20\r\n"                  // 250
                               "MAIL FROM:<" + mailbox + ">\r\n"                          // 503: nested
                               "DATA\r\n"                                                 // 554: no recipient
                               "RCPT TO:<" + recipient + ">\r\n"                          // 250
                               "DATA\r\n"                                                 // 354
                               "Subject: t\r\n\r\n..dot\r\nline\n.\r\n"                   // 250
                               "QUIT\r\n";                                                // 221
    // s_client performs the greeting, EHLO and STARTTLS itself and then pipes the script over TLS.
    // Because of -verify_return_error, a certificate that fails verification makes the run fail,
    // and the zero-status assertion below catches it.
    auto run = qltest::runProgram({"/usr/bin/env", "openssl", "s_client", "-starttls", "smtp", "-connect",
                                   "127.0.0.1:" + std::to_string(relayPort(service.config())), "-CAfile", ca,
                                   "-verify_return_error", "-verify_hostname", "localhost", "-quiet"},
                                  script);
    ASSERT_EQ(run.status, 0) << run.err;
    // After TLS the EHLO reply advertises both mechanisms and no longer offers STARTTLS.
    EXPECT_NE(run.out.find("AUTH PLAIN LOGIN\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("STARTTLS"), std::string::npos) << run.out;
    // The expected codes follow the script line by line, starting with 250 for its EHLO. The two
    // 334s are the AUTH LOGIN prompts for the username and the password, and the 250 after 354
    // accepts the message body.
    EXPECT_EQ(replyCodes(run.out), (std::vector<int>{250, 530, 535, 334, 334, 235, 503, 503, 250, 503, 554, 250, 354, 250, 221}))
        << run.out;

    httplib::Client control("http://" + service.config().hosts.main);
    // Exactly one mail record is expected, so none of the refused commands stored a message.
    auto records = json::parse(control.Get("/control/records?kind=mail")->body)["records"];
    ASSERT_EQ(records.size(), 1u);
    // The stored message shows that ".." became "." (dot-unstuffing), the bare LF after "line" was
    // kept, and the terminating ".\r\n" was dropped.
    EXPECT_EQ(records[0]["data"]["message"], "Subject: t\r\n\r\n.dot\r\nline\n");  // unstuffed, line ends as sent
    EXPECT_EQ(records[0]["data"]["to"], json::array({recipient}));
    EXPECT_EQ(records[0]["data"]["tls"], true);

    // The session log names AUTH with its mechanism, never what was sent with it.
    auto sessions = control.Get("/control/records?kind=smtp")->body;
    EXPECT_NE(sessions.find("\"AUTH LOGIN\""), std::string::npos);
    // The session log is checked for the credentials in every form sent: base64 password, PLAIN
    // blob, and plain text.
    EXPECT_EQ(sessions.find(ql::base64Encode(password)), std::string::npos);
    EXPECT_EQ(sessions.find(plainAuth(mailbox, password)), std::string::npos);
    EXPECT_EQ(sessions.find(password), std::string::npos);
}

TEST(SmtpRelay, StopsCleanlyWithAClientConnected) {
    qltest::TempDir dir;
    const std::string config = (dir.path() / "client.json").string();
    int out[2];
    // The child's dup2 places the write end on stdout, and dup2 does not copy the close-on-exec
    // flag, so the service inherits stdout while the original pipe descriptors close at exec.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = ::fork();
    // The service is started with free ports and writes its configuration to the temporary file.
    // _exit(127) ends the child if exec fails.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execl(QINGLAN_SERVICE_BIN, QINGLAN_SERVICE_BIN, "--free-ports", "--write-config", config.c_str(), "--data-dir",
                (dir.path() / "data").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char line[6] = {};
    // The parent blocks until the service prints "ready\n", and only then is the written config
    // read.
    ASSERT_EQ(::read(out[0], line, 6), 6);
    ::close(out[0]);
    ASSERT_EQ(std::string(line, 6), "ready\n");

    std::string error;
    // The relay's port is known only from the configuration file the service wrote.
    auto client = ql::AppConfig::load(config, &error);
    ASSERT_TRUE(client) << error;
    PlainSession session(relayPort(*client));
    ASSERT_TRUE(session.connected());
    EXPECT_TRUE(session.reply().starts_with("220 "));
    EXPECT_TRUE(session.say("EHLO tester").starts_with("250"));

    // The stop ends the connection in the middle of its session, and the service exits by itself.
    ::kill(pid, SIGTERM);
    int status = 0;
    // waitpid blocks until the service exits after SIGTERM. A normal exit with status 0 is
    // required, not death by the signal.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The relay must have ended the session that was left open after EHLO.
    EXPECT_TRUE(session.closed());
}
