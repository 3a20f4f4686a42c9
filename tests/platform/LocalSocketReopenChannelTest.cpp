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
const QByteArray reopen = QByteArrayLiteral("reopen");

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

    // A primary channel whose handler counts and keeps the messages it is given.
    std::unique_ptr<LocalSocketReopenChannel> makeCountingPrimary() {
        auto channel = makeChannel();
        EXPECT_EQ(channel->claimOrForward(reopen), Role::primary);
        channel->setMessageHandler([this](const QByteArray& message) { record(message); });
        return channel;
    }
    void record(const QByteArray& message) {
        ++requests;
        messages.append(message);
    }
    // Writes raw bytes as a client that is not one of our launches.
    void sendRaw(const QByteArray& bytes) {
        QLocalSocket client;
        client.connectToServer(socketPath);
        ASSERT_TRUE(client.waitForConnected(waitLimitMs));
        client.write(bytes);
        ASSERT_TRUE(client.waitForBytesWritten(waitLimitMs));
        client.disconnectFromServer();
    }

    QTemporaryDir dir;
    QString socketPath = dir.filePath(QStringLiteral("reopen"));
    FixedTemporaryDirectory directory{dir.path()};
    int requests = 0;
    QList<QByteArray> messages;
};

TEST_F(LocalSocketReopenChannelTest, SecondLaunchForwardsAndTheFirstIsAskedToReopen) {
    const auto primary = makeCountingPrimary();

    EXPECT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

TEST_F(LocalSocketReopenChannelTest, EveryRequestOfABurstIsDelivered) {
    const auto primary = makeCountingPrimary();
    constexpr int burst = 20;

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
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }

    primary->setMessageHandler([this](const QByteArray& message) { record(message); });

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 2; }, waitLimitMs)) << requests;
    EXPECT_EQ(messages, (QList<QByteArray>{"capture area", "settings"}));
}

TEST_F(LocalSocketReopenChannelTest, TypedMessagesArriveAsSentAndInOrder) {
    const auto primary = makeCountingPrimary();
    const QList<QByteArray> sent{"capture area", "settings", "capture screen", reopen,
                                 "capture window"};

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

    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests >= 1; }, waitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QList<QByteArray>{reopen});
}

TEST_F(LocalSocketReopenChannelTest, AMessageOfTheLongestLengthGoesThrough) {
    const auto primary = makeCountingPrimary();
    const QByteArray longest(ReopenChannel::maxMessageLength, 'z');

    ASSERT_EQ(makeChannel()->claimOrForward(longest), Role::forwarded);

    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
    EXPECT_EQ(messages, QList<QByteArray>{longest});
}

TEST_F(LocalSocketReopenChannelTest, AMessageThatIsNotOneShortLineIsNeverSent) {
    const auto primary = makeCountingPrimary();
    const QList<QByteArray> unsendable{"", "capture area\nsettings", "reopen\r",
                                       QByteArray(ReopenChannel::maxMessageLength + 1, 'z')};

    for (const QByteArray& message : unsendable) {
        EXPECT_EQ(makeChannel()->claimOrForward(message), Role::unavailable)
            << message.toPercentEncoding().constData();
    }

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
    ASSERT_LT(native.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(socketPath));

    const auto primary = makeCountingPrimary();

    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, LeftoverPlainFileIsReplaced) {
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
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << (info.st_mode & 0777);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(LocalSocketReopenChannelTest, ClosingThePrimaryFreesTheNameForTheNextLaunch) {
    makeCountingPrimary().reset();
    EXPECT_FALSE(QFileInfo::exists(socketPath));

    const auto next = makeCountingPrimary();
    ASSERT_EQ(makeChannel()->claimOrForward(reopen), Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests == 1; }, waitLimitMs));
}

TEST_F(LocalSocketReopenChannelTest, UnavailableWithoutAPrivateDirectory) {
    FixedTemporaryDirectory none{std::nullopt};
    LocalSocketReopenChannel channel(none);

    EXPECT_EQ(channel.claimOrForward(reopen), Role::unavailable);
}

TEST_F(LocalSocketReopenChannelTest, UnavailableWhenTheDirectoryIsGone) {
    FixedTemporaryDirectory missing{dir.filePath(QStringLiteral("missing"))};
    LocalSocketReopenChannel channel(missing);

    EXPECT_EQ(channel.claimOrForward(reopen), Role::unavailable);
}

}  // namespace
