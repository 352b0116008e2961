#pragma once
// The feedback mailbox's SMTP relay: ESMTP on its own loopback port, one thread per connection.
// The protocol and what it records are described at the top of SmtpRelay.cpp.

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qlsvc {

class SmtpRelay {
public:
    struct Options {
        std::string certificateFile;  // PEM: the relay's certificate (with its chain)
        std::string keyFile;          // PEM: its private key
        std::string mailbox;          // the one login ...
        std::string password;         // ... and its password
        // Called for every accepted message, before the relay answers 250 to it.
        std::function<void(const nlohmann::json& record)> onMessage;
    };

    explicit SmtpRelay(Options options);
    ~SmtpRelay();
    SmtpRelay(const SmtpRelay&) = delete;
    SmtpRelay& operator=(const SmtpRelay&) = delete;

    // Loads the certificate and key, listens on 127.0.0.1:`port` (0: a free port) and starts
    // accepting. False with `error` on failure.
    bool start(int port, std::string* error);
    int port() const { return port_; }
    // Stops accepting, ends every connection and waits for their threads.
    void stop();

    // Whether EHLO offers STARTTLS (true at start). Without it the relay offers AUTH in the clear.
    void setOffersStartTls(bool offer);
    bool offersStartTls() const;
    // Once a session has sent a message's body, each reply the relay gives it waits this long, as
    // a relay that stalls does (zero at start: at once).
    void setStallAfterBody(std::chrono::milliseconds stall);
    // What each connection said since the start or the last reset, oldest first.
    nlohmann::json sessions() const;
    // STARTTLS offered again, no stall; the session log emptied.
    void reset();

private:
    class Connection;
    struct Worker;
    struct SessionLog;

    void acceptLoop();
    // Joins the threads of finished connections (all: every connection's, at stop).
    void reapFinished(bool all);
    // Changes a session's log entry under the relay's lock.
    void note(SessionLog& log, const std::function<void(nlohmann::json& entry)>& change);
    long long takeMessageId();
    std::chrono::milliseconds stallAfterBody() const;
    // Waits `duration`, or less when the relay stops.
    void pause(std::chrono::milliseconds duration);

    Options options_;
    std::shared_ptr<void> tls_;  // the SSL_CTX
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    bool offerStartTls_ = true;
    std::chrono::milliseconds stallAfterBody_{0};
    bool stopping_ = false;
    std::condition_variable stopped_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::shared_ptr<SessionLog>> sessions_;
    long long nextSession_ = 1;
    long long nextMessage_ = 1;
};

}  // namespace qlsvc
