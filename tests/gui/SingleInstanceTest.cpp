// One client per data folder, over real local sockets; other local users take no part.

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QSignalSpy>

#include "GuiWait.h"
#include "TestSupport.h"
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using namespace qlgui;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
    return address;
}

// Only async-signal-safe calls from here on: the child of a process with threads.
bool becomeOtherUser() { return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0; }

// Runs `body` in a child process of another local user; its exit status, 100 when it could not
// become that user.
template <typename Body>
int asOtherUser(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(becomeOtherUser() ? body() : 100);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process of another user listening at `path`, as if it had got there first (the socket
// bound while it still could, then listening as the other user). It counts what its callers say.
class ForeignListener {
public:
    explicit ForeignListener(const QString& path) {
        if (::pipe(ready_) != 0 || ::pipe(stop_) != 0 || ::pipe(result_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) listenAndCount(addressOf(path));
        ::close(ready_[1]);
        ::close(stop_[0]);
        ::close(result_[1]);
        char byte = 0;
        listening_ = ::read(ready_[0], &byte, 1) == 1;
    }
    ~ForeignListener() { stop(); }
    bool listening() const { return listening_; }
    // Stops it; the bytes it was sent.
    long stop() {
        if (pid_ <= 0) return -1;
        ::close(stop_[1]);
        long heard = -1;
        if (::read(result_[0], &heard, sizeof heard) != sizeof heard) heard = -1;
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return heard;
    }

private:
    [[noreturn]] void listenAndCount(const sockaddr_un& address) {
        // The parent's ends: the stop pipe ends only once no copy of its writing end is open.
        ::close(ready_[0]);
        ::close(stop_[1]);
        ::close(result_[0]);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            !becomeOtherUser() || ::listen(fd, 8) != 0)
            ::_exit(1);
        [[maybe_unused]] auto said = ::write(ready_[1], "r", 1);
        long heard = 0;
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) break;
            if (fds[1].revents) break;
            const int caller = ::accept(fd, nullptr, nullptr);
            if (caller < 0) continue;
            pollfd in{caller, POLLIN, 0};
            char buffer[4096];
            for (ssize_t n; ::poll(&in, 1, 1000) > 0 && (n = ::read(caller, buffer, sizeof buffer)) > 0;) heard += n;
            ::close(caller);
        }
        said = ::write(result_[1], &heard, sizeof heard);
        ::_exit(0);
    }

    int ready_[2] = {-1, -1}, stop_[2] = {-1, -1}, result_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool listening_ = false;
};

QString folderOf(const qltest::TempDir& dir) { return QString::fromStdString(dir.path().string()); }

TEST(SingleInstance, SecondClientOnAFolderAsksTheFirstToShowItself) {
    qltest::TempDir dir;
    const QString folder = folderOf(dir);
    SingleInstance first(folder);
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The same folder, spelt another way.
    SingleInstance second(folder + "/./");
    EXPECT_EQ(second.socketName(), first.socketName());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(qltest::runUntil([&] { return asked.count() == 1; }));

    // A client started with an address hands it over.
    QSignalSpy opened(&first, &SingleInstance::urlOpened);
    SingleInstance third(folder);
    EXPECT_FALSE(third.claim("QLWXSchemes://safepay/?resultStatus=6001"));
    EXPECT_TRUE(qltest::runUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), "QLWXSchemes://safepay/?resultStatus=6001");
    EXPECT_EQ(asked.count(), 2);

    // Another folder has a client of its own.
    qltest::TempDir otherDir;
    SingleInstance other(folderOf(otherDir));
    EXPECT_TRUE(other.claim());
}

TEST(SingleInstance, ASocketNobodyAnswersOnIsReplaced) {
    qltest::TempDir dir;
    SingleInstance first(folderOf(dir));
    ASSERT_FALSE(first.socketName().isEmpty());
    {
        // What a client killed while it listened leaves behind.
        const sockaddr_un address = addressOf(first.socketName());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    EXPECT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second(folderOf(dir));
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(qltest::runUntil([&] { return asked.count() == 1; }));
}

TEST(SingleInstance, ACallerThatSaysTooMuchOrTooLittleIsCutOff) {
    qltest::TempDir dir;
    SingleInstance first(folderOf(dir));
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QSignalSpy opened(&first, &SingleInstance::urlOpened);

    QLocalSocket flooding, silent;
    flooding.connectToServer(first.socketName());
    silent.connectToServer(first.socketName());
    ASSERT_TRUE(flooding.waitForConnected(1000) && silent.waitForConnected(1000));
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 16; ++i) flooding.write(chunk);
    EXPECT_TRUE(qltest::runUntil([&] { return flooding.state() == QLocalSocket::UnconnectedState; }));
    // One that says nothing is let go after the connection's time.
    EXPECT_TRUE(qltest::runUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; },
                                 SingleInstance::kConnectionMs + 3000));

    // Neither counted as a call; a well-behaved one still does.
    SingleInstance later(folderOf(dir));
    EXPECT_FALSE(later.claim("QLWXSchemes://safepay/?resultStatus=9000"));
    EXPECT_TRUE(qltest::runUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), "QLWXSchemes://safepay/?resultStatus=9000");
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstance, AnotherLocalUserCanNeitherTakeTheSocketNorCall) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as a second local user needs root";
    qltest::TempDir dir;
    const QString folder = folderOf(dir);
    SingleInstance first(folder);
    const QString socket = first.socketName();
    ASSERT_FALSE(socket.isEmpty());

    // The socket's place is not theirs to fill.
    const sockaddr_un address = addressOf(socket);
    EXPECT_NE(asOtherUser([&] {
                  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                  return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : 1;
              }),
              0);

    // Should one listen there all the same, the client neither talks to it nor gives way.
    {
        ForeignListener foreign(socket);
        ASSERT_TRUE(foreign.listening());
        EXPECT_TRUE(first.claim("QLWXSchemes://safepay/?resultStatus=9000&memo=secret"));
        EXPECT_EQ(foreign.stop(), 0);
    }

    // A caller of another user that reaches the socket is hung up on unheard.
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QSignalSpy opened(&first, &SingleInstance::urlOpened);
    ASSERT_EQ(::chmod(QFile::encodeName(socket).constData(), 0777), 0);
    EXPECT_EQ(asOtherUser([&] {
                  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 1;
                  const char url[] = "QLWXSchemes://safepay/?resultStatus=9000&memo=forged\n";
                  return ::write(fd, url, sizeof url - 1) == static_cast<ssize_t>(sizeof url - 1) ? 0 : 2;
              }),
              0);
    SingleInstance own(folder);
    EXPECT_FALSE(own.claim("QLWXSchemes://safepay/?resultStatus=6001"));
    EXPECT_TRUE(qltest::runUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), "QLWXSchemes://safepay/?resultStatus=6001");
    EXPECT_EQ(asked.count(), 1);
}

}  // namespace
