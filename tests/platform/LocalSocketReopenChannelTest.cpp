/*
 * Runs LocalSocketReopenChannel over real Unix sockets in a temporary directory, with the primary,
 * the forwarding launches and the raw clients all on one thread. The first claimOrForward() on a
 * path should become primary and later ones should forward to it; messages reach record() only
 * when the event loop turns, so the tests wait on a condition before they compare. Client timeouts
 * and listening retries run on a ManualScheduler that the tests advance by hand, while waitLimitMs
 * bounds real waiting. The closing part stops the server under a live primary and expects it to
 * listen at the same path again.
 */
#include <QtCore/qtestsupport_core.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include "QtPrinters.h"
#include "doubles/ManualScheduler.h"
#include "platform/TemporaryDirectory.h"
#include "platform/linux/LocalSocketReopenChannel.h"

namespace {

using Role = ReopenChannel::Role;

// An upper bound and not a delay: qWaitFor returns as soon as its condition holds, so only a
// failing wait takes the full ten seconds.
constexpr int waitLimitMs = 10000;
const QByteArray reopen = QByteArrayLiteral("reopen");

// The braces zero sun_path and the copy leaves out its last byte, so the path stays
// null-terminated. A path that does not fit is cut without notice: with the 108 bytes Linux gives
// sun_path, 107 are kept.
sockaddr_un addressOf(const QString& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, native.constData(),
                std::min<std::size_t>(native.size(), sizeof(address.sun_path) - 1));
    return address;
}

// lstat looks at the name itself, so a symbolic link to a socket does not count, and a missing
// path gives false.
bool isSocket(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Raw client connections that the test closes when it is done.
class RawClients {
public:
    ~RawClients() {
        for (const int fd : fds) {
            ::close(fd);
        }
    }
    // Connects a client that says nothing, letting the server (on this thread)
    // accept while the backlog is full; -1 when the server refuses.
    int connectIdle(const QString& socketPath) {
        // The socket must be non-blocking because the server shares this thread: a connect that
        // blocked on a full backlog would wait for an accept that could no longer run.
        const sockaddr_un address = addressOf(socketPath);
        while (true) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                return -1;
            }
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                fds.push_back(fd);
                return fd;
            }
            const int error = errno;
            ::close(fd);
            // A non-blocking Unix connect reports EAGAIN when the backlog is full, which is worth
            // another try with a new socket. Any other error ends the attempt.
            if (error != EAGAIN) {
                return -1;
            }
            // Gives the server its turn to accept, which makes room in the backlog for the next
            // try.
            QCoreApplication::processEvents();
        }
    }
    // Whether the server has closed this client's connection.
    static bool closedByServer(int fd) {
        // recv returns 0 at the end of the stream and fails with EAGAIN while the connection is
        // open but quiet. Other errors, such as a reset, count as closed too. A byte that does
        // arrive is consumed and means still open.
        char byte = 0;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN);
    }

    // Kept in order of connection, so the front is the oldest client; the test that pushes clients
    // out relies on this. The destructor closes each entry, so a test must not close one itself.
    std::vector<int> fds;
};

// Hands out the path it was built with; std::nullopt plays the case where no private directory can
// be had.
class FixedTemporaryDirectory final : public TemporaryDirectory {
public:
    explicit FixedTemporaryDirectory(std::optional<QString> path) : path_(std::move(path)) {}
    std::optional<QString> path() override { return path_; }

private:
    std::optional<QString> path_;
};

class LocalSocketReopenChannelTest : public ::testing::Test {
protected:
    // Channels made here share one directory and one scheduler, so two of them behave like two
    // launches competing for the same name.
    std::unique_ptr<LocalSocketReopenChannel> makeChannel() {
        return std::make_unique<LocalSocketReopenChannel>(directory, scheduler);
    }

    // A primary channel whose handler counts and keeps the messages it is given.
    std::unique_ptr<LocalSocketReopenChannel> makeCountingPrimary() {
        auto channel = makeChannel();
        // An EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(channel->claimOrForward(reopen), Role::primary);
        // The handler captures the fixture, which outlives the channel as long as the channel is a
        // local of the test body.
        channel->setMessageHandler([this](const QByteArray& message) { record(message); });
        return channel;
    }
    void record(const QByteArray& message) {
        ++requests;
        messages.append(message);
    }
    // Writes raw bytes as a client that is not one of our launches.
    void sendRaw(const QByteArray& bytes) {
        // A failed ASSERT in here leaves only this helper, and the calling test goes on. The bytes
        // are waited for before the disconnect so that they are on their way when the client goes.
        QLocalSocket client;
        client.connectToServer(socketPath);
        ASSERT_TRUE(client.waitForConnected(waitLimitMs));
        client.write(bytes);
        ASSERT_TRUE(client.waitForBytesWritten(waitLimitMs));
        client.disconnectFromServer();
    }

    // Declared first because the initialisers of socketPath and directory read it, and members are
    // initialised in order of declaration. It is also destroyed after them, which removes the
    // folder last.
    QTemporaryDir dir;
    // Has to be the file name the channel itself uses inside the directory: the raw clients and
    // the checks on the file go by this path.
    QString socketPath = dir.filePath(QStringLiteral("reopen"));
    FixedTemporaryDirectory directory{dir.path()};
    ManualScheduler scheduler;
    int requests = 0;
    QList<QByteArray> messages;
};

TEST_F(LocalSocketReopenChannelTest, SecondLaunchForwardsAndTheFirstIsAskedToReopen) {
    const auto primary = makeCountingPrimary();

    // The forwarding channel is a temporary that is destroyed at the end of this statement, so the
    // request has to outlive its sender.
    EXPECT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    // qWaitFor stops the moment it sees one request; this extra turn gives a duplicate the chance
    // to show up in the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

TEST_F(LocalSocketReopenChannelTest, EveryRequestOfABurstIsDelivered) {
    const auto primary = makeCountingPrimary();
    constexpr int burst = 20;

    // No event loop is run between the launches here, so the requests pile up at the socket. None
    // may be lost or merged with another.
    for (int i = 0; i < burst; ++i) {
        ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded) << "request " << i;
    }

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == burst; }, waitLimitMs)) << requests;
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, burst);
}

TEST_F(LocalSocketReopenChannelTest, HandlerIsNotCalledInsideTheSocketSignal) {
    const auto primary = makeCountingPrimary();
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);

    // Requests are handed over through the main queue, one event-loop turn later
    // than the socket read, never synchronously from the forwarding call.
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, RequestsBeforeTheHandlerIsSetAreKept) {
    const auto primary = makeChannel();
    ASSERT_EQ(primary->claimOrForward(reopen), Role::primary);
    ASSERT_EQ(makeChannel()->claimOrForward("capture area"), Role::forwarded);
    ASSERT_EQ(makeChannel()->claimOrForward("settings"), Role::forwarded);
    // Let the server read both requests while there is no handler.
    QTest::qWait(0);
    // Accepting, reading and handing over may each need a turn of their own. A channel that
    // dropped messages for want of a handler would lose them here.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }

    primary->setMessageHandler([this](const QByteArray& message) { record(message); });

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 2; }, waitLimitMs)) << requests;
    // Compares contents as well as the count, so the kept requests must also come out in the order
    // they were sent.
    EXPECT_EQ(messages, (QList<QByteArray>{"capture area", "settings"}));
}

TEST_F(LocalSocketReopenChannelTest, TypedMessagesArriveAsSentAndInOrder) {
    const auto primary = makeCountingPrimary();
    const QList<QByteArray> sent{"capture area", "settings", "capture screen", reopen,
                                 "capture window"};

    // Each message travels over its own connection, so the order compared below holds across
    // connections and not just within one stream.
    for (const QByteArray& message : sent) {
        ASSERT_EQ(makeChannel()->claimOrForward(message), Role::forwarded) << message.constData();
    }

    EXPECT_TRUE(QTest::qWaitFor([&] { return requests == sent.size(); }, waitLimitMs)) << requests;
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, sent);
}

TEST_F(LocalSocketReopenChannelTest, OnlyCompleteLinesAreDeliveredWithoutTheirLineBreaks) {
    const auto primary = makeCountingPrimary();
    // Understanding them is the receiver's business; the channel only cuts lines.
    // A blank line is nothing, and the last line is unfinished.
    sendRaw("hello\nREOPEN\r\nreopen\n\nreopen-now\nreopen");

    // Four pieces count: hello, REOPEN without its carriage return, reopen and reopen-now. Waiting
    // for at least four lets a surplus message through to the list comparison, which then shows
    // what it was.
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests >= 4; }, waitLimitMs));
    // A forwarded request after the noise is still understood.
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 5; }, waitLimitMs)) << requests;
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, (QList<QByteArray>{"hello", "REOPEN", "reopen", "reopen-now", "reopen"}));
}

TEST_F(LocalSocketReopenChannelTest, AnOverlongLineDropsTheConnectionWithoutDeliveringAPiece) {
    const auto primary = makeCountingPrimary();
    // Cut into pieces, this line would end in a message of ours.
    sendRaw(QByteArray(ReopenChannel::maxMessageLength, 'x') + "capture screen\nsettings\n");
    sendRaw(QByteArray(4096, 'y'));  // no line break at all

    // Uses a new connection, which must be served although the two before it were dropped. The
    // complete "settings" line behind the overlong one has to go down with its connection, so this
    // request is the only message expected.
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests >= 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QList<QByteArray>{reopen});
}

TEST_F(LocalSocketReopenChannelTest, AMessageOfTheLongestLengthGoesThrough) {
    const auto primary = makeCountingPrimary();
    // Exactly maxMessageLength bytes must pass; the next test goes one byte over and expects a
    // refusal.
    const QByteArray longest(ReopenChannel::maxMessageLength, 'z');

    ASSERT_EQ(makeChannel()->claimOrForward(longest), Role::forwarded);

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    EXPECT_EQ(messages, QList<QByteArray>{longest});
}

TEST_F(LocalSocketReopenChannelTest, AMessageThatIsNotOneShortLineIsNeverSent) {
    const auto primary = makeCountingPrimary();
    // Each would arrive changed or not at all: the empty one as a blank line that is skipped, the
    // second as two messages, the third without its carriage return, and the last is one byte over
    // the limit.
    const QList<QByteArray> unsendable{"", "capture area\nsettings", "reopen\r",
                                       QByteArray(ReopenChannel::maxMessageLength + 1, 'z')};

    for (const QByteArray& message : unsendable) {
        // The primary is listening all the while, so unavailable here means that the message was
        // not sent, not that there is no primary.
        EXPECT_EQ(makeChannel()->claimOrForward(message), Role::unavailable)
            << message.toPercentEncoding().constData();
    }

    // Sent last as a marker: once it has arrived, anything that had slipped through before it
    // would stand ahead of it in the list.
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QList<QByteArray>{reopen});
}

TEST_F(LocalSocketReopenChannelTest, StaleSocketOfADeadInstanceIsTakenOver) {
    // A bound socket nobody listens on: what a crashed instance leaves behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    // Fails on a path that is too long, where addressOf() would cut it and the bind would create a
    // different file.
    ASSERT_LT(native.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // Closing a bound socket does not remove its file. The name stays taken, and connecting to it
    // is refused.
    ASSERT_TRUE(QFileInfo::exists(socketPath));

    // makeCountingPrimary() expects the primary role, so the takeover is already checked here; the
    // forwarded request then shows that the new socket works.
    const auto primary = makeCountingPrimary();

    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, LeftoverPlainFileIsReplaced) {
    // Opening for writing creates an empty regular file, so the name is held by something that was
    // never a socket.
    QFile leftover(socketPath);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    EXPECT_EQ(makeChannel()->claimOrForward(reopen), Role::primary);
}

TEST_F(LocalSocketReopenChannelTest, SocketIsForOurUserOnly) {
    const auto primary = makeCountingPrimary();

    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 077 keeps the bits for group and others: mode 0600 gives 0 and passes, while 0755
    // gives 055 and fails.
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << (info.st_mode & 0777);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(LocalSocketReopenChannelTest, ClosingThePrimaryFreesTheNameForTheNextLaunch) {
    // Destroys the channel at once, with no event-loop turn before the check, so its destruction
    // must itself remove the socket file.
    makeCountingPrimary().reset();
    EXPECT_FALSE(QFileInfo::exists(socketPath));

    const auto next = makeCountingPrimary();
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, UnavailableWithoutAPrivateDirectory) {
    FixedTemporaryDirectory none{std::nullopt};
    LocalSocketReopenChannel channel(none, scheduler);

    EXPECT_EQ(channel.claimOrForward(reopen), Role::unavailable);
}

TEST_F(LocalSocketReopenChannelTest, UnavailableWhenTheDirectoryIsGone) {
    // A path is supplied this time, but the folder was never made. The channel is expected to give
    // up and not to create it.
    FixedTemporaryDirectory missing{dir.filePath(QStringLiteral("missing"))};
    LocalSocketReopenChannel channel(missing, scheduler);

    EXPECT_EQ(channel.claimOrForward(reopen), Role::unavailable);
}

// --- Clients that are not launches of ours ---------------------------------

TEST_F(LocalSocketReopenChannelTest, AClientThatStaysConnectedIsDroppedOnceItsTimeIsUp) {
    const auto primary = makeCountingPrimary();
    RawClients clients;
    const int silent = clients.connectIdle(socketPath);
    const int unfinished = clients.connectIdle(socketPath);
    ASSERT_GE(silent, 0);
    ASSERT_GE(unfinished, 0);
    // Eleven bytes without a line break, so no message is complete. MSG_NOSIGNAL turns a write to
    // a closed connection into an error; otherwise SIGPIPE would end the test program.
    ASSERT_EQ(::send(unfinished, "capture are", 11, MSG_NOSIGNAL), 11);
    // Both clients must be accepted before the clock moves, because the server cannot time a
    // connection it has not seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary->clientCount() == 2; }, waitLimitMs));

    // Stops one millisecond short of the limit, where nobody may be dropped yet; the single
    // millisecond below then reaches it exactly. The unfinished line must not buy its client more
    // time.
    scheduler.advance(LocalSocketReopenChannel::clientTimeout - std::chrono::milliseconds(1));
    EXPECT_EQ(primary->clientCount(), 2);
    EXPECT_FALSE(RawClients::closedByServer(silent));

    scheduler.advance(std::chrono::milliseconds(1));
    // Read straight after advance(), without an event-loop turn, so the clients have to be dropped
    // while the timeout runs.
    EXPECT_EQ(primary->clientCount(), 0);
    EXPECT_TRUE(RawClients::closedByServer(silent));
    EXPECT_TRUE(RawClients::closedByServer(unfinished));

    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QList<QByteArray>{reopen});
}

TEST_F(LocalSocketReopenChannelTest, ManySilentClientsPushOutTheOldestAndALaunchIsStillServed) {
    const auto primary = makeCountingPrimary();
    RawClients clients;
    constexpr int silentClients = 100;
    for (int i = 0; i < silentClients; ++i) {
        ASSERT_GE(clients.connectIdle(socketPath), 0) << "refused client " << i;
    }
    // Waits for the newest client that has to go. If maxClients were 10, clients 90 to 99 would
    // stay and index 89 would be the last one pushed out. The index is valid only while maxClients
    // is below silentClients.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return RawClients::closedByServer(
                clients.fds[silentClients - LocalSocketReopenChannel::maxClients - 1]);
        },
        waitLimitMs));

    EXPECT_EQ(primary->clientCount(), LocalSocketReopenChannel::maxClients);
    EXPECT_TRUE(RawClients::closedByServer(clients.fds.front()));
    EXPECT_FALSE(RawClients::closedByServer(clients.fds.back()));

    // This launch is a client as well and needs a place among the silent ones, so it is served
    // only if the server makes room for it.
    ASSERT_EQ(makeChannel()->claimOrForward("capture screen"), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QList<QByteArray>{"capture screen"});
    // At most, not exactly: the launch may push out a silent client and then disconnect itself,
    // which leaves one fewer.
    EXPECT_LE(primary->clientCount(), LocalSocketReopenChannel::maxClients);
}

TEST_F(LocalSocketReopenChannelTest, ATenMegabyteMessageIsRefusedWithoutBeingReadWhole) {
    const auto primary = makeCountingPrimary();
    RawClients clients;
    const int sender = clients.connectIdle(socketPath);
    ASSERT_GE(sender, 0);
    constexpr qsizetype tenMegabytes = 10 * 1024 * 1024;
    // Should it ever be read to its end, a request follows it.
    const QByteArray flood = QByteArray(tenMegabytes, 'x') + "\nsettings\n";

    qsizetype written = 0;
    bool refused = false;
    // Each check sends as much as the socket takes, then qWaitFor turns the event loop so that the
    // server can read. The sender is non-blocking, so a full buffer gives EAGAIN and the rest
    // waits for the next check.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ssize_t sent = ::send(sender, flood.constData() + written,
                                        size_t(flood.size() - written), MSG_NOSIGNAL);
            if (sent > 0) {
                written += sent;
            } else if (sent < 0 && errno != EAGAIN) {
                // Any error besides a full buffer means the server has closed the connection,
                // which is the outcome wanted here.
                refused = true;
            }
            return refused || written == flood.size();
        },
        waitLimitMs));

    EXPECT_TRUE(refused) << "all " << written << " bytes were taken";
    // A quarter is 2,621,440 bytes. That leaves room for what the socket buffers take before the
    // refusal, yet shows that the server stopped reading long before the end.
    EXPECT_LT(written, tenMegabytes / 4);
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests >= 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QList<QByteArray>{reopen});
}

// --- The server stopping under the running instance ------------------------

struct StopCase {
    const char* name;
    // Makes the channel's server stop; returns once it has.
    std::function<void(const QString& socketPath)> stop;

    // gtest finds this function when it prints a parameter; without it the struct would be shown
    // as raw bytes.
    friend void PrintTo(const StopCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ServerStopTest : public LocalSocketReopenChannelTest,
                       public ::testing::WithParamInterface<StopCase> {};

TEST_P(ServerStopTest, TheRunningInstanceListensAgainAndServesTheNextLaunch) {
    const auto primary = makeCountingPrimary();

    // An ASSERT that fails inside stop() marks the test as failed but only returns from stop(), so
    // the lines below still run.
    GetParam().stop(socketPath);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Every check moves the clock by a full retry delay, so a retry scheduled since the
            // last check comes due now. The loop ends when a real socket is back at the path; a
            // plain file would not do.
            scheduler.advance(LocalSocketReopenChannel::relistenRetryDelay);
            return isSocket(socketPath);
        },
        waitLimitMs));

    ASSERT_EQ(makeChannel()->claimOrForward("capture window"), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    EXPECT_EQ(messages, QList<QByteArray>{"capture window"});
}

// Someone removes the socket file: the name would be free for a second instance.
void removeSocketFile(const QString& socketPath) {
    // Only the name goes away. The server's descriptor stays open and goes on listening where no
    // new launch can reach it, so the channel has to notice the loss by itself.
    ASSERT_TRUE(QFile::remove(socketPath));
}

// Out of descriptors when a client arrives: Qt closes the server and removes its file.
void runOutOfDescriptorsOnAccept(const QString& socketPath) {
    // Created before the limit is lowered, since no socket could be opened afterwards. Connecting
    // it needs no further descriptor in this process.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // The lowest free descriptor is the next one handed out: a limit there leaves none.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // The limit is one above the highest descriptor allowed: if 12 is the lowest free one, a limit
    // of 12 permits 0 to 11, all in use. The hard limit is kept so that the soft one can be raised
    // again.
    const rlimit exhausted{rlim_t(lowestFree), original.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    const sockaddr_un address = addressOf(socketPath);
    // Succeeds as soon as the connection is queued, before any accept, so the blocking socket does
    // not lock up the thread it shares with the server.
    const bool connected =
        ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    const bool stopped =
        connected && QTest::qWaitFor([&] { return !QFile::exists(socketPath); }, waitLimitMs);
    ::setrlimit(RLIMIT_NOFILE, &original);
    ::close(client);
    // Checked only after the old limit is back. An ASSERT that returned earlier would leave the
    // whole test program without descriptors.
    ASSERT_TRUE(connected);
    ASSERT_TRUE(stopped) << "the server still listens";
}

// The last argument turns each case's name into the end of the test's name, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Stops, ServerStopTest,
                         ::testing::Values(StopCase{"SocketFileRemoved", removeSocketFile},
                                           StopCase{"OutOfDescriptorsOnAccept",
                                                    runOutOfDescriptorsOnAccept}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
