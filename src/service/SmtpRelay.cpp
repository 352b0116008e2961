// The SMTP relay that holds the school's feedback mailbox, on its own loopback port (8706 unless
// --ports says smtp=P; a free one with --free-ports). It speaks ESMTP as a submission relay does:
//
//   220 greeting
//   EHLO      250, offering SIZE, 8BITMIME, ENHANCEDSTATUSCODES and STARTTLS; after STARTTLS
//             (or when STARTTLS is switched off) AUTH PLAIN LOGIN instead of STARTTLS
//   HELO      250, no extensions
//   STARTTLS  220, then the TLS handshake with the demo certificate; everything the client said
//             before is forgotten (its EHLO too), and bytes it sent after STARTTLS in the clear
//             are dropped. 454 when not offered, 503 when already on TLS.
//   AUTH PLAIN [initial] / AUTH LOGIN [initial]   the one login is the feedback mailbox with its
//             password: 235, else 535. "*" cancels (501). Needs EHLO (503) and, while STARTTLS is
//             offered, TLS (530).
//   MAIL FROM:<a> [params]   needs EHLO/HELO (503), TLS while offered (530), AUTH (530), no
//             transaction in progress (503); SIZE=n over 10 MB is refused (552)
//   RCPT TO:<a>   needs MAIL (503); at most 100 (452)
//   DATA      needs MAIL (503) and a recipient (554); 354, then the text up to the line ".",
//             dot-unstuffed; 250 "Ok: queued as N" once recorded, 552 over 10 MB
//   RSET, NOOP 250;  VRFY 252;  QUIT 221 and the connection closes;  anything else 502
//
// POST /control/smtp {"stallAfterBodyMs": N} makes a session that has sent a message's body wait
// N ms before each reply from then on (the answer to the body, and to QUIT), as a stalled relay.
//
// Every accepted message is handed to Options::onMessage (the service records it as kind "mail":
// {"from", "to": [...], "message": the text exactly as received after unstuffing, "login",
// "tls", "queueId"}; a text that is not UTF-8 also as "messageBase64"). Every connection is kept
// in the session log ({"id", "tls", "login", "commands": [{"command": "EHLO", "reply": 250},
// ...]}, AUTH with its mechanism, never a credential), noted before each reply is sent.
//
// The certificate: resources/service/smtp-ca.pem is a demo certificate authority of our own (its
// key was thrown away), which issued smtp-server.pem for "localhost" and 127.0.0.1, valid for a
// hundred years, with the key smtp-server-key.pem. They were made once with
//   openssl ecparam -genkey -name prime256v1 -noout -out ca-key.pem
//   openssl req -x509 -new -key ca-key.pem -sha256 -days 36500
//       -subj "/O=qinglan-service demo/CN=qinglan-service demo CA"
//       -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
//       -out smtp-ca.pem
//   openssl ecparam -genkey -name prime256v1 -noout | openssl pkcs8 -topk8 -nocrypt -out smtp-server-key.pem
//   openssl req -new -key smtp-server-key.pem -subj "/O=qinglan-service demo/CN=localhost" -out server.csr
//   openssl x509 -req -in server.csr -CA smtp-ca.pem -CAkey ca-key.pem -CAcreateserial -sha256
//       -days 36500 -extfile server.ext -out smtp-server.pem
// (each command on one line), where server.ext holds
//   basicConstraints=critical,CA:FALSE
//   keyUsage=critical,digitalSignature
//   extendedKeyUsage=serverAuth
//   subjectAltName=DNS:localhost,IP:127.0.0.1
// and the client configuration trusts smtp-ca.pem.

#include "SmtpRelay.h"

#include "platform/Base64.h"
#include "protocol/Envelope.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qlsvc {

namespace {

constexpr size_t kMaxMessageBytes = 10 * 1024 * 1024;
constexpr size_t kMaxCommandLine = 4096;  // 512 by the standard; room for long AUTH answers
constexpr size_t kMaxRecipients = 100;
constexpr size_t kMaxSessionsKept = 500;
constexpr int kIdleSeconds = 60;
constexpr const char* kServerName = "qinglan-service";

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The address of "FROM:<a> ..." / "TO:<a> ...", and what follows it; nothing when malformed.
std::optional<std::string> pathArgument(std::string_view args, std::string_view keyword, std::string* params) {
    if (args.size() < keyword.size() || upper(args.substr(0, keyword.size())) != keyword) return std::nullopt;
    args.remove_prefix(keyword.size());
    while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
    if (args.empty() || args.front() != '<') return std::nullopt;
    size_t close = args.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    std::string address(args.substr(1, close - 1));
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '<') return std::nullopt;
    if (params) *params = std::string(args.substr(close + 1));
    return address;
}

// The SIZE=n parameter of MAIL FROM, if any.
std::optional<unsigned long long> sizeParameter(const std::string& params) {
    std::string up = upper(params);
    size_t at = up.find("SIZE=");
    if (at == std::string::npos || (at > 0 && up[at - 1] != ' ')) return std::nullopt;
    return std::strtoull(up.c_str() + at + 5, nullptr, 10);
}

}  // namespace

struct SmtpRelay::SessionLog {
    nlohmann::json entry;  // guarded by the relay's mutex
};

struct SmtpRelay::Worker {
    std::thread thread;
    int fd = -1;
    std::atomic<bool> done{false};
};

class SmtpRelay::Connection {
public:
    Connection(SmtpRelay& relay, int fd, std::shared_ptr<SessionLog> log)
        : relay_(relay), fd_(fd), log_(std::move(log)) {}
    ~Connection() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ERR_clear_error();
    }

    void run() {
        if (!send("220 " + std::string(kServerName) + " ESMTP ready\r\n")) return;
        while (!closed_) {
            std::string line;
            Read r = readLine(line, kMaxCommandLine);
            if (r == Read::Closed) return;
            if (r == Read::TooLong) {
                answer("(line too long)", 500, "5.5.2 Line too long");
                continue;
            }
            command(trimLineEnd(line));
        }
    }

private:
    enum class Read { Line, TooLong, Closed };

    static std::string trimLineEnd(std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    }

    bool fill() {
        char buffer[16384];
        int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                     : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
        if (n <= 0) return false;
        in_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // The next line with its line end (CRLF, or a bare LF). A longer line than `max` is read
    // past and reported as TooLong.
    Read readLine(std::string& line, size_t max) {
        bool tooLong = false;
        for (;;) {
            size_t end = in_.find('\n', pos_);
            if (end != std::string::npos) {
                size_t length = end + 1 - pos_;
                if (!tooLong && length <= max + 2) line.assign(in_, pos_, length);
                pos_ = end + 1;
                if (pos_ >= 65536 || pos_ == in_.size()) {
                    in_.erase(0, pos_);
                    pos_ = 0;
                }
                return tooLong || length > max + 2 ? Read::TooLong : Read::Line;
            }
            if (in_.size() - pos_ > max + 2) {
                tooLong = true;
                in_.clear();
                pos_ = 0;
            }
            if (!fill()) return Read::Closed;
        }
    }

    bool send(std::string_view text) {
        while (!text.empty()) {
            int n = ssl_ ? SSL_write(ssl_, text.data(), static_cast<int>(text.size()))
                         : static_cast<int>(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL));
            if (n <= 0) {
                closed_ = true;
                return false;
            }
            text.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Notes the command and its reply code in the session log, then replies.
    void answer(const std::string& what, int code, const std::string& text) {
        noteCommand(what, code);
        if (stall_.count() > 0) relay_.pause(stall_);
        send(std::to_string(code) + " " + text + "\r\n");
    }

    void noteCommand(const std::string& what, int code) {
        relay_.note(*log_, [&](nlohmann::json& entry) { entry["commands"].push_back({{"command", what}, {"reply", code}}); });
    }

    void resetTransaction() {
        from_.reset();
        to_.clear();
    }

    bool startTlsWanted() const { return !ssl_ && relay_.offersStartTls(); }

    void command(const std::string& line) {
        size_t space = line.find(' ');
        const std::string verb = upper(line.substr(0, space));
        const std::string args = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "EHLO" || verb == "HELO") return hello(verb, args);
        if (verb == "STARTTLS") return startTls(args);
        if (verb == "AUTH") return authenticate(args);
        if (verb == "MAIL") return mail(args);
        if (verb == "RCPT") return recipient(args);
        if (verb == "DATA") return data(args);
        if (verb == "RSET") {
            resetTransaction();
            return answer(verb, 250, "2.0.0 Ok");
        }
        if (verb == "NOOP") return answer(verb, 250, "2.0.0 Ok");
        if (verb == "VRFY") return answer(verb, 252, "2.5.0 Cannot VRFY user, but will accept message");
        if (verb == "QUIT") {
            answer(verb, 221, "2.0.0 Bye");
            closed_ = true;
            return;
        }
        if (verb.empty()) return answer("(empty)", 500, "5.5.2 Syntax error, command unrecognized");
        answer(verb.size() <= 16 ? verb : verb.substr(0, 16), 502, "5.5.2 Command not recognized");
    }

    void hello(const std::string& verb, const std::string& args) {
        if (args.empty()) return answer(verb, 501, "5.5.4 Syntax: " + verb + " hostname");
        resetTransaction();
        greeted_ = true;
        if (verb == "HELO") return answer(verb, 250, kServerName);
        std::vector<std::string> lines = {std::string(kServerName) + " Hello " + args,
                                          "SIZE " + std::to_string(kMaxMessageBytes), "8BITMIME", "ENHANCEDSTATUSCODES"};
        lines.push_back(startTlsWanted() ? "STARTTLS" : "AUTH PLAIN LOGIN");
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += "250" + std::string(i + 1 < lines.size() ? "-" : " ") + lines[i] + "\r\n";
        noteCommand(verb, 250);
        send(text);
    }

    void startTls(const std::string& args) {
        if (ssl_) return answer("STARTTLS", 503, "5.5.1 TLS already active");
        if (!relay_.offersStartTls()) return answer("STARTTLS", 454, "4.7.0 TLS not available");
        if (!args.empty()) return answer("STARTTLS", 501, "5.5.4 Syntax: STARTTLS");
        answer("STARTTLS", 220, "2.0.0 Ready to start TLS");
        // Whatever came in the clear after the command must not count as said over TLS.
        in_.clear();
        pos_ = 0;
        ssl_ = SSL_new(static_cast<SSL_CTX*>(relay_.tls_.get()));
        if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1 || SSL_accept(ssl_) != 1) {
            ERR_clear_error();
            if (ssl_) SSL_free(ssl_);
            ssl_ = nullptr;
            closed_ = true;
            return;
        }
        relay_.note(*log_, [](nlohmann::json& entry) { entry["tls"] = true; });
        greeted_ = false;
        authenticated_ = false;
        login_.clear();
        resetTransaction();
    }

    // A client's answer to a 334 challenge, decoded; nothing (after replying) when it cancelled,
    // could not be read or the connection ended.
    std::optional<std::string> challenge(const std::string& what, const std::string& prompt, const std::string* initial) {
        std::string response;
        if (initial) {
            response = *initial;
        } else {
            if (!send("334 " + prompt + "\r\n")) return std::nullopt;
            std::string line;
            Read r = readLine(line, kMaxCommandLine);
            if (r == Read::Closed) {
                closed_ = true;
                return std::nullopt;
            }
            if (r == Read::TooLong) {
                answer(what, 500, "5.5.2 Line too long");
                return std::nullopt;
            }
            response = trimLineEnd(line);
        }
        if (response == "*") {
            answer(what, 501, "5.7.0 Authentication cancelled");
            return std::nullopt;
        }
        if (response == "=") return std::string();
        auto decoded = ql::base64Decode(response);
        if (!decoded) answer(what, 501, "5.5.2 Cannot decode response");
        return decoded;
    }

    void authenticate(const std::string& args) {
        size_t space = args.find(' ');
        const std::string mechanism = upper(args.substr(0, space));
        const std::optional<std::string> initial =
            space == std::string::npos ? std::nullopt : std::optional<std::string>(args.substr(space + 1));
        const std::string what = "AUTH " + (mechanism.size() <= 16 ? mechanism : mechanism.substr(0, 16));
        if (!greeted_) return answer(what, 503, "5.5.1 EHLO first");
        if (startTlsWanted()) return answer(what, 530, "5.7.0 Must issue a STARTTLS command first");
        if (authenticated_) return answer(what, 503, "5.5.1 Already authenticated");
        if (from_) return answer(what, 503, "5.5.1 Not during a mail transaction");

        std::string user, password;
        if (mechanism == "PLAIN") {
            auto response = challenge(what, "", initial ? &*initial : nullptr);
            if (!response) return;
            // authorisation id NUL login NUL password
            size_t first = response->find('\0');
            size_t second = first == std::string::npos ? first : response->find('\0', first + 1);
            if (second == std::string::npos || response->find('\0', second + 1) != std::string::npos)
                return answer(what, 501, "5.5.2 Malformed PLAIN response");
            std::string authorisation = response->substr(0, first);
            user = response->substr(first + 1, second - first - 1);
            password = response->substr(second + 1);
            if (!authorisation.empty() && authorisation != user) return answer(what, 535, "5.7.8 Authentication credentials invalid");
        } else if (mechanism == "LOGIN") {
            auto name = challenge(what, "VXNlcm5hbWU6", initial ? &*initial : nullptr);  // "Username:"
            if (!name) return;
            auto secret = challenge(what, "UGFzc3dvcmQ6", nullptr);                       // "Password:"
            if (!secret) return;
            user = *name;
            password = *secret;
        } else {
            return answer(what, 504, "5.5.4 Unrecognized authentication type");
        }
        if (user != relay_.options_.mailbox || password != relay_.options_.password)
            return answer(what, 535, "5.7.8 Authentication credentials invalid");
        authenticated_ = true;
        login_ = user;
        relay_.note(*log_, [&](nlohmann::json& entry) { entry["login"] = user; });
        answer(what, 235, "2.7.0 Authentication successful");
    }

    void mail(const std::string& args) {
        if (!greeted_) return answer("MAIL", 503, "5.5.1 EHLO/HELO first");
        if (startTlsWanted()) return answer("MAIL", 530, "5.7.0 Must issue a STARTTLS command first");
        if (!authenticated_) return answer("MAIL", 530, "5.7.0 Authentication required");
        if (from_) return answer("MAIL", 503, "5.5.1 Nested MAIL command");
        std::string params;
        auto address = pathArgument(args, "FROM:", &params);
        if (!address) return answer("MAIL", 501, "5.5.4 Syntax: MAIL FROM:<address>");
        if (auto size = sizeParameter(params); size && *size > kMaxMessageBytes)
            return answer("MAIL", 552, "5.3.4 Message size exceeds fixed limit");
        from_ = *address;
        answer("MAIL", 250, "2.1.0 Ok");
    }

    void recipient(const std::string& args) {
        if (!from_) return answer("RCPT", 503, "5.5.1 Need MAIL command");
        auto address = pathArgument(args, "TO:", nullptr);
        if (!address || address->empty()) return answer("RCPT", 501, "5.5.4 Syntax: RCPT TO:<address>");
        if (to_.size() >= kMaxRecipients) return answer("RCPT", 452, "4.5.3 Too many recipients");
        to_.push_back(*address);
        answer("RCPT", 250, "2.1.5 Ok");
    }

    void data(const std::string& args) {
        if (!from_) return answer("DATA", 503, "5.5.1 Need MAIL command");
        if (to_.empty()) return answer("DATA", 554, "5.5.1 No valid recipients");
        if (!args.empty()) return answer("DATA", 501, "5.5.4 Syntax: DATA");
        if (!send("354 End data with <CR><LF>.<CR><LF>\r\n")) return;
        std::string message;
        bool tooLarge = false;
        for (;;) {
            std::string line;
            Read r = readLine(line, kMaxMessageBytes);
            if (r == Read::Closed) {
                closed_ = true;
                return;
            }
            if (r == Read::TooLong) {
                tooLarge = true;
                continue;
            }
            if (line == ".\r\n" || line == ".\n") break;
            std::string_view text = line;
            if (text.front() == '.') text.remove_prefix(1);  // a dot the client doubled
            if (tooLarge) continue;
            if (message.size() + text.size() > kMaxMessageBytes) {
                tooLarge = true;
                message.clear();
                continue;
            }
            message += text;
        }
        stall_ = relay_.stallAfterBody();
        if (tooLarge) {
            resetTransaction();
            return answer("DATA", 552, "5.3.4 Message size exceeds fixed limit");
        }
        long long queueId = relay_.takeMessageId();
        nlohmann::json record = {{"from", *from_}, {"to", to_}, {"login", login_}, {"tls", ssl_ != nullptr},
                                 {"queueId", std::to_string(queueId)}};
        if (ql::Envelope::isValidUtf8(message)) {
            record["message"] = message;
        } else {
            // JSON text must be UTF-8: keep the readable part, and every byte in Base64.
            std::string replaced = nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            record["message"] = nlohmann::json::parse(replaced);
            record["messageBase64"] = ql::base64Encode(message);
        }
        if (relay_.options_.onMessage) relay_.options_.onMessage(record);
        resetTransaction();
        answer("DATA", 250, "2.0.0 Ok: queued as " + std::to_string(queueId));
    }

    SmtpRelay& relay_;
    int fd_;
    std::shared_ptr<SessionLog> log_;
    SSL* ssl_ = nullptr;
    std::string in_;
    size_t pos_ = 0;
    bool closed_ = false;
    std::chrono::milliseconds stall_{0};  // how long each reply waits, once a body was sent

    bool greeted_ = false;
    bool authenticated_ = false;
    std::string login_;
    std::optional<std::string> from_;
    std::vector<std::string> to_;
};

SmtpRelay::SmtpRelay(Options options) : options_(std::move(options)) {}

SmtpRelay::~SmtpRelay() { stop(); }

bool SmtpRelay::start(int port, std::string* error) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        *error = "the SMTP relay cannot make a TLS context";
        return false;
    }
    tls_ = std::shared_ptr<void>(ctx, [](void* p) { SSL_CTX_free(static_cast<SSL_CTX*>(p)); });
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx, options_.certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, options_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        ERR_clear_error();
        *error = "the SMTP relay cannot load its certificate " + options_.certificateFile + " and key " + options_.keyFile;
        return false;
    }

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        *error = "cannot listen on 127.0.0.1 for the SMTP relay" + (port ? " (port " + std::to_string(port) + ")" : std::string());
        return false;
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void SmtpRelay::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        int ready = ::poll(fds, 2, 1000);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        reapFinished(false);
        if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // A client that goes quiet does not hold its thread for ever.
        timeval idle{kIdleSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
        // Replies and TLS records go out at once: the handshake ends in more than one small write,
        // which the Nagle algorithm would otherwise hold back until the client's delayed ACK.
        int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        auto worker = std::make_unique<Worker>();
        worker->fd = fd;
        auto log = std::make_shared<SessionLog>();
        log->entry = {{"id", nextSession_++}, {"tls", false}, {"login", nullptr}, {"commands", nlohmann::json::array()}};
        sessions_.push_back(log);
        if (sessions_.size() > kMaxSessionsKept) sessions_.erase(sessions_.begin());
        Worker* raw = worker.get();
        worker->thread = std::thread([this, raw, log] {
            {
                Connection connection(*this, raw->fd, log);
                connection.run();
            }
            raw->done = true;
        });
        workers_.push_back(std::move(worker));
    }
}

void SmtpRelay::reapFinished(bool all) {
    std::vector<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished) {
        if (w->thread.joinable()) w->thread.join();
        ::close(w->fd);
    }
}

void SmtpRelay::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || listenFd_ < 0) return;
        stopping_ = true;
        stopped_.notify_all();
        // Every connection's next read fails at once.
        for (auto& w : workers_) ::shutdown(w->fd, SHUT_RDWR);
    }
    if (wakeFds_[1] >= 0) {
        [[maybe_unused]] auto n = ::write(wakeFds_[1], "x", 1);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    reapFinished(true);
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void SmtpRelay::setOffersStartTls(bool offer) {
    std::lock_guard lock(mutex_);
    offerStartTls_ = offer;
}

bool SmtpRelay::offersStartTls() const {
    std::lock_guard lock(mutex_);
    return offerStartTls_;
}

nlohmann::json SmtpRelay::sessions() const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& s : sessions_) out.push_back(s->entry);
    return out;
}

void SmtpRelay::setStallAfterBody(std::chrono::milliseconds stall) {
    std::lock_guard lock(mutex_);
    stallAfterBody_ = stall;
}

std::chrono::milliseconds SmtpRelay::stallAfterBody() const {
    std::lock_guard lock(mutex_);
    return stallAfterBody_;
}

void SmtpRelay::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, duration, [this] { return stopping_; });
}

void SmtpRelay::reset() {
    std::lock_guard lock(mutex_);
    offerStartTls_ = true;
    stallAfterBody_ = std::chrono::milliseconds(0);
    sessions_.clear();
}

void SmtpRelay::note(SessionLog& log, const std::function<void(nlohmann::json& entry)>& change) {
    std::lock_guard lock(mutex_);
    change(log.entry);
}

long long SmtpRelay::takeMessageId() {
    std::lock_guard lock(mutex_);
    return nextMessage_++;
}

}  // namespace qlsvc
