#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "FakeHyprlandServer.h"
#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/hyprland/HyprlandIpc.h"

namespace {

using Answer = FakeHyprlandServer::Answer;

constexpr int waitLimitMs = 10000;

TEST(HyprlandIpcTest, RequestIsAnsweredWithEverythingBeforeTheServerCloses) {
    // A long client list arrives in many pieces.
    for (const int size : {0, 100, 3'000'000}) {
        SCOPED_TRACE(size);
        const QByteArray title(size, 'x');
        FakeHyprlandServer server([&](const QByteArray&) -> std::optional<Answer> {
            return Answer{R"([{"title": ")" + title + R"("}])"};
        });
        HyprlandIpc ipc(server.requestSocketPath());

        const auto clients = ipc.requestJson(QStringLiteral("clients"), 5000);

        ASSERT_TRUE(clients.has_value());
        EXPECT_EQ(clients->array().at(0).toObject().value("title").toString().size(), size);
        EXPECT_EQ(server.requests(), QList<QByteArray>({"j/clients"}));
    }
}

TEST(HyprlandIpcTest, KeywordIsSentWithoutFlagsAndSucceedsOnlyOnOk) {
    struct Case {
        const char* name;
        QByteArray reply;
        bool expected;
    };
    const Case cases[] = {
        {"ok", "ok", true},
        {"ok with a line end", "ok\n", true},
        {"refused", "Invalid dispatcher, requested \"event\" does not exist", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHyprlandServer server(
            [&](const QByteArray&) -> std::optional<Answer> { return Answer{c.reply}; });
        HyprlandIpc ipc(server.requestSocketPath());

        // A path in the value holds slashes: the empty flags come first.
        EXPECT_EQ(ipc.keyword("bind", "SUPER SHIFT,S,exec,'/opt/é/clipwren'"), c.expected);

        EXPECT_EQ(server.requests(),
                  QList<QByteArray>({"/keyword bind SUPER SHIFT,S,exec,'/opt/é/clipwren'"}));
    }
}

TEST(HyprlandIpcTest, AHyprlandThatDoesNotFinishOrIsGoneAnswersNothingWithinTheBound) {
    FakeHyprlandServer silent(
        [](const QByteArray&) -> std::optional<Answer> { return std::nullopt; });
    // An answer whose end never comes is no answer: it may be cut short.
    FakeHyprlandServer unfinished([](const QByteArray&) -> std::optional<Answer> {
        return Answer{"[{\"title\": ", 0, false};
    });
    FakeHyprlandServer late([](const QByteArray&) -> std::optional<Answer> {
        return Answer{"[]", 3000};
    });
    QTemporaryDir nowhere;
    struct Case {
        const char* name;
        QString path;
        qint64 atLeastMs;
    };
    const Case cases[] = {
        {"silent", silent.requestSocketPath(), 290},
        {"unfinished", unfinished.requestSocketPath(), 290},
        {"late", late.requestSocketPath(), 290},
        {"nothing listens", nowhere.filePath(".socket.sock"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HyprlandIpc ipc(c.path);
        QElapsedTimer clock;
        clock.start();

        EXPECT_FALSE(ipc.request("j/clients", 300).has_value());

        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST(HyprlandIpcTest, SocketIsInTheRuntimeFolderWhenThereElseInTmp) {
    QTemporaryDir runtime;
    ASSERT_TRUE(QDir(runtime.path()).mkpath("hypr/current"));
    QFile socket(runtime.filePath("hypr/current/.socket.sock"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    struct Case {
        QString signature;
        QString runtimeDirectory;
        QString expected;
    };
    const Case cases[] = {
        {"current", runtime.path(), runtime.filePath("hypr/current/.socket.sock")},
        {"older", runtime.path(), "/tmp/hypr/older/.socket.sock"},
        {"older", "", "/tmp/hypr/older/.socket.sock"},
        {"", runtime.path(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature.toStdString() + " in " + c.runtimeDirectory.toStdString());
        EXPECT_EQ(HyprlandIpc::requestSocketPath(c.signature, c.runtimeDirectory), c.expected);
    }

    const ScopedEnvironmentVariable signature("HYPRLAND_INSTANCE_SIGNATURE", "current");
    const ScopedEnvironmentVariable runtimeDirectory("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const HyprlandIpc ipc;
    EXPECT_EQ(ipc.requestSocketPath(), runtime.filePath("hypr/current/.socket.sock"));
    EXPECT_EQ(ipc.eventSocketPath(), runtime.filePath("hypr/current/.socket2.sock"));
}

TEST(HyprlandIpcTest, EventsAreReadLineByLineWhateverPiecesTheyComeIn) {
    FakeHyprlandServer server([](const QByteArray&) { return std::nullopt; });
    HyprlandIpc ipc(server.requestSocketPath());
    QStringList heard;
    QObject::connect(&ipc, &HyprlandIpc::customEvent,
                     [&](const QString& data) { heard << "custom " + data; });
    QObject::connect(&ipc, &HyprlandIpc::configReloaded, [&] { heard << "reloaded"; });
    ASSERT_TRUE(ipc.listenToEvents());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.eventClientCount() == 1; }, waitLimitMs));

    server.sendEvents({"activewindow>>foot,~\nwork", "space>>1\ncustom>>clipwren-hot",
                       "key-1\nconfigreloaded>>\ncustom>>a>>b, c\n", "openwindow>>0x1,1,foot,x\n"});

    const QStringList expected{"custom clipwren-hotkey-1", "reloaded", "custom a>>b, c"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= expected.size(); }, waitLimitMs));
    EXPECT_EQ(heard, expected);

    QSignalSpy lost(&ipc, &HyprlandIpc::eventsLost);
    server.quit();
    server.wait();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, waitLimitMs));
    EXPECT_FALSE(ipc.isListening());
}

}  // namespace
