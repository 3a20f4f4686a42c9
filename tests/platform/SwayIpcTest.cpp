/*
 * Tests SwayIpc, the client side of sway's socket protocol, against a FakeSwayServer whose handler
 * decides in each test what is sent back. A request blocks its caller until there is a whole
 * reply, a refused header or the end of the time limit, so several tests measure the time as well
 * as the result. Events arrive through the subscription instead and come out as Qt signals, so
 * those tests subscribe first, send raw bytes and then wait in the event loop.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>
#include <atomic>

#include "FakeSwayServer.h"
#include "QtPrinters.h"
#include "platform/linux/sway/SwayIpc.h"

namespace {

using MessageType = SwayIpc::MessageType;
using Request = FakeSwayServer::Request;
using Answer = FakeSwayServer::Answer;

constexpr int waitLimitMs = 10000;
constexpr quint32 runCommandType = 0;
constexpr quint32 subscribeType = 2;
constexpr quint32 getTreeType = 4;

QByteArray bindingEvent(const QString& command) {
    const QJsonObject event{{"change", "run"},
                            {"binding", QJsonObject{{"command", command}, {"symbol", "s"}}}};
    return FakeSwayServer::message(0x80000005, QJsonDocument(event).toJson());
}

TEST(SwayIpcTest, RequestIsAnsweredWhateverTheReplySize) {
    // A real tree runs to megabytes: the reply arrives in many pieces.
    for (const int size : {0, 100, 3'000'000}) {
        SCOPED_TRACE(size);
        // The name alone sets the size of the reply, so finding its full length again shows that
        // no piece was lost or cut off.
        const QString name(size, u'x');
        FakeSwayServer server([&](const Request& request) -> std::optional<Answer> {
            const QJsonObject tree{{"type", "root"}, {"name", name}};
            return FakeSwayServer::reply(request, QJsonDocument(tree).toJson());
        });
        SwayIpc ipc(server.path());

        const auto reply = ipc.request(MessageType::getTree, {}, 5000);

        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->object().value("type").toString(), "root");
        EXPECT_EQ(reply->object().value("name").toString().size(), size);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].type, getTreeType);
        EXPECT_EQ(requests[0].payload, QByteArray());
    }
}

TEST(SwayIpcTest, CommandSucceedsOnlyWhenEveryCommandDid) {
    struct Case {
        const char* name;
        QByteArray reply;
        bool expected;
    };
    // One reply can hold several results. True is expected only for a list with at least one entry
    // in which each entry has success as true; a missing field counts as a failure.
    const Case cases[] = {
        {"one done", R"([{"success": true}])", true},
        {"both done", R"([{"success": true}, {"success": true}])", true},
        {"second failed",
         R"([{"success": true}, {"success": false, "parse_error": true, "error": "Unknown"}])",
         false},
        {"no success field", R"([{}])", false},
        {"no results", "[]", false},
        {"not a list", R"({"success": true})", false},
        {"not JSON", "success", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSwayServer server([&](const Request& request) -> std::optional<Answer> {
            return FakeSwayServer::reply(request, c.reply);
        });
        SwayIpc ipc(server.path());

        // 25 characters but 26 bytes, since é takes two in UTF-8: a length header counted in
        // characters would cut off the last byte.
        EXPECT_EQ(ipc.runCommand(QStringLiteral("bindsym Mod4+x nop é; nop")), c.expected);

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].type, runCommandType);
        EXPECT_EQ(requests[0].payload, QStringLiteral("bindsym Mod4+x nop é; nop").toUtf8());
    }
}

TEST(SwayIpcTest, SilentServerTimesOutAndALateReplyAnswersNothingLater) {
    std::atomic<int> count{0};
    FakeSwayServer server([&](const Request& request) -> std::optional<Answer> {
        // The first request is given up at 300 ms and its answer leaves at 600. The second is sent
        // at about 300, so its own answer, 900 ms after that, comes at about 1200 and the late one
        // falls into its wait.
        const int n = ++count;
        Answer answer = FakeSwayServer::reply(
            request, QJsonDocument(QJsonObject{{"reply", n}}).toJson(QJsonDocument::Compact));
        // The first reply comes after the client stopped waiting, and before
        // the second: a client that kept the connection would read it as the second's.
        answer.delayMs = n == 1 ? 600 : 900;
        return answer;
    });
    SwayIpc ipc(server.path());

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ipc.request(MessageType::getTree, {}, 300).has_value());
    // 10 ms below the limit, to allow for coarse timers.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 1200);

    // The next request must not take the late answer of the first for its own.
    const auto second = ipc.request(MessageType::getTree, {}, 5000);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->object().value("reply").toInt(), 2);
}

TEST(SwayIpcTest, ServerThatNeverAnswersOrIsGoneReturnsNothingWithinTheBound) {
    FakeSwayServer silent([](const Request&) -> std::optional<Answer> { return std::nullopt; });
    QTemporaryDir nowhere;
    struct Case {
        const char* name;
        QString path;
        qint64 atMostMs;
    };
    // atMostMs is for one call. The loop makes two, a request and a subscription, so the silent
    // server gets 2 * 1500 = 3000 ms and a path that cannot be connected to gets 400.
    const Case cases[] = {
        {"silent, default bound", silent.path(), 1500},
        {"no socket", nowhere.filePath("sway-ipc.sock"), 200},
        {"a folder, no socket", nowhere.path(), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwayIpc ipc(c.path);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ipc.request(MessageType::getOutputs).has_value());
        EXPECT_FALSE(ipc.subscribeToBindings());
        EXPECT_LT(clock.elapsed(), 2 * c.atMostMs);
    }
}

TEST(SwayIpcTest, AbsurdLengthIsRefusedAtOnce) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // 0xfffffff0 is 4294967280, or -16 if read as a signed 32-bit number, so neither a huge buffer
    // nor a negative length may come of it. The second case is the smallest length over the limit.
    // The third replaces the six bytes of the magic and keeps the rest of a valid message.
    const Case cases[] = {
        {"4 GiB announced", FakeSwayServer::header(0xfffffff0u, getTreeType) + "{}"},
        {"just over the limit", FakeSwayServer::header(SwayIpc::maxPayloadSize + 1, getTreeType)},
        {"no magic", QByteArray("i3-ipX") + FakeSwayServer::message(getTreeType, "{}").mid(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSwayServer server([&](const Request&) -> std::optional<Answer> {
            return Answer{c.bytes, 0};
        });
        SwayIpc ipc(server.path());
        QElapsedTimer clock;
        clock.start();

        // The limit of 5000 ms is longer than the 2000 allowed below, so a client that waited for
        // the missing bytes would fail the test.
        EXPECT_FALSE(ipc.request(MessageType::getTree, {}, 5000).has_value());
        // Refused on reading the header, not after waiting for the bytes.
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST(SwayIpcTest, BindingEventsAndReloadsReachTheMainThreadWholeAndInOrder) {
    FakeSwayServer server([](const Request& request) -> std::optional<Answer> {
        if (request.type == subscribeType) {
            return FakeSwayServer::reply(request, R"({"success": true})");
        }
        return std::nullopt;
    });
    SwayIpc ipc(server.path());
    QStringList commands;
    bool onMainThread = true;
    // Connected without a context object, so the lambda runs in whichever thread emits the signal;
    // that is what gives the thread check its meaning.
    QObject::connect(&ipc, &SwayIpc::bindingRun, [&](const QString& command) {
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        commands << command;
    });

    int reloads = 0;
    QObject::connect(&ipc, &SwayIpc::configReloaded, [&] { ++reloads; });

    ASSERT_TRUE(ipc.subscribeToBindings());
    EXPECT_TRUE(ipc.subscribeToBindings());  // already open: no second connection
    const auto subscriptions = server.requestsOfType(subscribeType);
    ASSERT_EQ(subscriptions.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(subscriptions[0].payload).array(),
              QJsonArray({"binding", "workspace"}));

    // The header is 14 bytes: 6 of magic, 4 of length and 4 of type. The cut at 5 falls in the
    // magic and the one at 25 lies 11 bytes into the payload, so the reader has to keep an
    // incomplete message until the rest comes.
    const QByteArray first = bindingEvent("nop first");
    // The same event type as a reload; only the change field tells them apart.
    const QByteArray workspaceEvent = FakeSwayServer::message(0x80000000, R"({"change": "focus"})");
    const QByteArray second = bindingEvent("nop second");
    // A message split inside its header, then one split inside its payload,
    // an event of another kind, and two in one write.
    server.sendToSubscribers({first.left(5), first.mid(5, 20), first.mid(25) + workspaceEvent,
                              second.left(second.size() - 3),
                              second.right(3) + bindingEvent("exec foot")});

    // The workspace event was sent before the second and third bindings, so it has been handled
    // once three commands are here, and the check that no reload was seen does not come too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.size() >= 3; }, waitLimitMs));
    EXPECT_EQ(commands, QStringList({"nop first", "nop second", "exec foot"}));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(reloads, 0) << "a change of focus is no reload";

    server.sendToSubscribers(
        {FakeSwayServer::message(0x80000000, R"({"change": "reload", "current": null})")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloads == 1; }, waitLimitMs));
}

TEST(SwayIpcTest, AbsurdEventEndsTheSubscription) {
    FakeSwayServer server([](const Request& request) -> std::optional<Answer> {
        return FakeSwayServer::reply(request, R"({"success": true})");
    });
    SwayIpc ipc(server.path());
    QSignalSpy lost(&ipc, &SwayIpc::subscriptionLost);
    QSignalSpy ran(&ipc, &SwayIpc::bindingRun);
    ASSERT_TRUE(ipc.subscribeToBindings());

    // A header with no payload after it: a reader that waited for the announced bytes would never
    // emit subscriptionLost.
    server.sendToSubscribers({FakeSwayServer::header(0xfffffff0u, 0x80000005)});

    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, waitLimitMs));
    EXPECT_FALSE(ipc.isSubscribed());
    EXPECT_EQ(ran.count(), 0);
}

}  // namespace
