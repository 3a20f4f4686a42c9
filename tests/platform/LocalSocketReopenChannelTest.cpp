#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "QtPrinters.h"
#include "platform/TemporaryDirectory.h"
#include "platform/linux/LocalSocketReopenChannel.h"

namespace {

using Role = ReopenChannel::Role;

constexpr int waitLimitMs = 10000;

class FixedTemporaryDirectory final : public TemporaryDirectory {
public:
    explicit FixedTemporaryDirectory(std::optional<QString> path) : path_(std::move(path)) {}
    std::optional<QString> path() override { return path_; }

private:
    std::optional<QString> path_;
};

class LocalSocketReopenChannelTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalSocketReopenChannel> makeChannel() {
        return std::make_unique<LocalSocketReopenChannel>(directory);
    }

    // A primary channel whose handler counts the requests it is given.
    std::unique_ptr<LocalSocketReopenChannel> makeCountingPrimary() {
        auto channel = makeChannel();
        EXPECT_EQ(channel->claimOrForward(), Role::primary);
        channel->setReopenHandler([this] { ++requests; });
        return channel;
    }

    QTemporaryDir dir;
    QString socketPath = dir.filePath(QStringLiteral("reopen"));
    FixedTemporaryDirectory directory{dir.path()};
    int requests = 0;
};

TEST_F(LocalSocketReopenChannelTest, SecondLaunchForwardsAndTheFirstIsAskedToReopen) {
    const auto primary = makeCountingPrimary();

    EXPECT_EQ(makeChannel()->claimOrForward(), Role::forwarded);

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

TEST_F(LocalSocketReopenChannelTest, EveryRequestOfABurstIsDelivered) {
    const auto primary = makeCountingPrimary();
    constexpr int burst = 20;

    for (int i = 0; i < burst; ++i) {
        ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded) << "request " << i;
    }

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == burst; }, waitLimitMs)) << requests;
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, burst);
}

TEST_F(LocalSocketReopenChannelTest, HandlerIsNotCalledInsideTheSocketSignal) {
    const auto primary = makeCountingPrimary();
    ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded);

    // Requests are handed over through the main queue, one event-loop turn later
    // than the socket read, never synchronously from the forwarding call.
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, RequestsBeforeTheHandlerIsSetAreKept) {
    const auto primary = makeChannel();
    ASSERT_EQ(primary->claimOrForward(), Role::primary);
    ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded);
    ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded);
    // Let the server read both requests while there is no handler.
    QTest::qWait(0);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }

    primary->setReopenHandler([this] { ++requests; });

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 2; }, waitLimitMs)) << requests;
}

TEST_F(LocalSocketReopenChannelTest, OnlyReopenLinesCount) {
    const auto primary = makeCountingPrimary();
    QLocalSocket client;
    client.connectToServer(socketPath);
    ASSERT_TRUE(client.waitForConnected(waitLimitMs));
    client.write("hello\nREOPEN\nreopen\n\nreopen-now\nreopen");  // the last line is unfinished
    ASSERT_TRUE(client.waitForBytesWritten(waitLimitMs));
    client.disconnectFromServer();

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests >= 1; }, waitLimitMs));
    // A forwarded request after the noise is still understood.
    ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 2; }, waitLimitMs)) << requests;
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 2);
}

TEST_F(LocalSocketReopenChannelTest, StaleSocketOfADeadInstanceIsTakenOver) {
    // A bound socket nobody listens on: what a crashed instance leaves behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(native.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(socketPath));

    const auto primary = makeCountingPrimary();

    ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, LeftoverPlainFileIsReplaced) {
    QFile leftover(socketPath);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    EXPECT_EQ(makeChannel()->claimOrForward(), Role::primary);
}

TEST_F(LocalSocketReopenChannelTest, SocketIsForOurUserOnly) {
    const auto primary = makeCountingPrimary();

    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << (info.st_mode & 0777);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(LocalSocketReopenChannelTest, ClosingThePrimaryFreesTheNameForTheNextLaunch) {
    makeCountingPrimary().reset();
    EXPECT_FALSE(QFileInfo::exists(socketPath));

    const auto next = makeCountingPrimary();
    ASSERT_EQ(makeChannel()->claimOrForward(), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, UnavailableWithoutAPrivateDirectory) {
    FixedTemporaryDirectory none{std::nullopt};
    LocalSocketReopenChannel channel(none);

    EXPECT_EQ(channel.claimOrForward(), Role::unavailable);
}

TEST_F(LocalSocketReopenChannelTest, UnavailableWhenTheDirectoryIsGone) {
    FixedTemporaryDirectory missing{dir.filePath(QStringLiteral("missing"))};
    LocalSocketReopenChannel channel(missing);

    EXPECT_EQ(channel.claimOrForward(), Role::unavailable);
}

}  // namespace
