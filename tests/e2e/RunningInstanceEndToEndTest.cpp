// The running instance stands up to what another local program, or the way it
// was started, may do to it: idle connections to its reopen socket and a
// SIGHUP it was started to ignore neither end it nor start a second one.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

// Far below the thousand idle clients below: without a bound on the clients it
// holds, the app would run out of descriptors long before the last one.
constexpr rlim_t appDescriptorLimit = 256;
constexpr int idleClients = 1000;

class OpenDescriptors {
public:
    ~OpenDescriptors() {
        for (const int fd : fds_) {
            ::close(fd);
        }
    }
    void add(int fd) { fds_.push_back(fd); }
    std::size_t size() const { return fds_.size(); }

private:
    std::vector<int> fds_;
};

enum class Connect { connected, busy, refused };

// A client that connects and never says a word.
Connect connectIdle(const QString& socketPath, OpenDescriptors& clients) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Connect::refused;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, native.constData(),
                std::min<std::size_t>(native.size(), sizeof(address.sun_path) - 1));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        clients.add(fd);
        return Connect::connected;
    }
    const int error = errno;
    ::close(fd);
    // A full backlog: the app has not accepted the earlier ones yet.
    return error == EAGAIN ? Connect::busy : Connect::refused;
}

bool savedAScreenshot(const TestHome& home) {
    return e2e::waitUntil([&] {
        return !QDir(home.home() + QStringLiteral("/Desktop/Clipwren"))
                    .entryList({QStringLiteral("*.png")}, QDir::Files)
                    .isEmpty();
    });
}

class IdleClientsEndToEndTest : public ClipwrenDesktopTest {
protected:
    IdleClientsEndToEndTest() {
        app_.setChildSetup([] {
            const rlimit limit{appDescriptorLimit, appDescriptorLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
};

TEST_F(IdleClientsEndToEndTest, AThousandSilentClientsLeaveOneInstanceThatServesTheNextLaunch) {
    rlimit ownLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ownLimit), 0);
    // Our own descriptors: the clients, and some to spare for the test itself.
    const int clientCount = int(std::min<rlim_t>(idleClients, ownLimit.rlim_cur - 128));
    ASSERT_GT(clientCount, int(appDescriptorLimit) * 2)
        << "this test's descriptor limit is too low";
    const QString socketPath = home_.runtimeDirectory() + QStringLiteral("/clipwren/reopen");
    ASSERT_TRUE(QFile::exists(socketPath));

    OpenDescriptors clients;
    bool refused = false;
    while (int(clients.size()) < clientCount && !refused) {
        switch (connectIdle(socketPath, clients)) {
            case Connect::connected:
                break;
            case Connect::busy:
                e2e::pollPause(5ms);
                break;
            case Connect::refused:
                refused = true;
                break;
        }
    }
    EXPECT_FALSE(refused) << "the socket stopped taking connections after " << clients.size();

    // A launch while all of them are still connected: handed over, not a second instance.
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0)
        << "the launch did not hand its request over and exit\n"
        << app_.log().toStdString();
    EXPECT_TRUE(savedAScreenshot(home_)) << "the running instance did not take the screenshot";
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

// Whether the kernel has the signal ignored for that process (its SigIgn mask).
bool ignoresSignal(qint64 pid, int number) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (number - 1))) != 0;
        }
    }
    return false;
}

// As `nohup clipwren` starts it: SIGHUP ignored, so closing the terminal is no quit.
class NoHangupEndToEndTest : public ClipwrenDesktopTest {
protected:
    NoHangupEndToEndTest() {
        app_.setChildSetup([] { ::signal(SIGHUP, SIG_IGN); });
    }
};

TEST_F(NoHangupEndToEndTest, AHangupItWasStartedToIgnoreDoesNotEndIt) {
    EXPECT_TRUE(ignoresSignal(app_.processId(), SIGHUP)) << "SIGHUP is handled, no longer ignored";

    ASSERT_EQ(::kill(pid_t(app_.processId()), SIGHUP), 0);
    // A request served after the hangup shows it was the app, not the signal, that went on.
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0)
        << app_.log().toStdString();
    EXPECT_TRUE(savedAScreenshot(home_));
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();

    // The signals it was not told to ignore still end it in order.
    EXPECT_TRUE(app_.terminate());
    EXPECT_EQ(app_.exitCode(), 0);
}

}  // namespace
