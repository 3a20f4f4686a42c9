/*
 * Checks how SwayGlobalHotKeys binds, hears and unbinds hot keys, against a fake sway. FakeSway
 * answers config reads, commands and the subscription through a FakeSwayServer, which records the
 * requests, so a test can compare the exact command texts and their order. Events go the other
 * way: a test takes the command out of a recorded bindsym, sends it back as a binding event and
 * waits in the Qt event loop for the handler. The handler is installed before any event is sent,
 * as events go to subscribers only.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <memory>
#include <mutex>

#include "FakeSwayServer.h"
#include "QtPrinters.h"
#include "platform/linux/sway/SwayGlobalHotKeys.h"

namespace {

using Request = FakeSwayServer::Request;
using Answer = FakeSwayServer::Answer;
using KeyCombination = GlobalHotKeys::KeyCombination;
using HotKeyIdentity = GlobalHotKeys::HotKeyIdentity;

constexpr int waitLimitMs = 10000;
constexpr quint32 runCommandType = 0;
constexpr quint32 getConfigType = 9;
constexpr HotKeyIdentity ours{GlobalHotKeys::fourCharCode("CLPW"), 1};
constexpr HotKeyIdentity other{GlobalHotKeys::fourCharCode("CLPW"), 2};
constexpr KeyCombination superShiftS{U's', GlobalHotKeys::super | GlobalHotKeys::shift};

// A sway with a config and an answer for commands; it records what it is told.
class FakeSway {
public:
    explicit FakeSway(
        QString config = QStringLiteral("set $mod Mod4\nbindsym $mod+Return exec foot\n"))
        : config_(std::move(config)),
          server_([this](const Request& request) -> std::optional<Answer> {
              switch (request.type) {
                  case getConfigType:
                      return FakeSwayServer::reply(
                          request, QJsonDocument(QJsonObject{{"config", this->config()}}).toJson());
                  case runCommandType:
                      return FakeSwayServer::reply(request, commandsSucceed_
                                                                ? R"([{"success": true}])"
                                                                : R"([{"success": false}])");
                  case 2:
                      return FakeSwayServer::reply(request, R"({"success": true})");
                  default:
                      return std::nullopt;
              }
          }) {}

    QString path() const { return server_.path(); }
    // Read anew from the server's record on each call. Refused commands are in it too, so a test
    // sees what was tried, not what was accepted.
    QStringList commands() const {
        QStringList commands;
        for (const Request& request : server_.requestsOfType(runCommandType)) {
            commands << QString::fromUtf8(request.payload);
        }
        return commands;
    }
    void refuseCommands() { commandsSucceed_ = false; }
    // The user edits the config and sway reads it again.
    void reload(const QString& config) {
        {
            const std::lock_guard lock(configMutex_);
            config_ = config;
        }
        // Sent after the new text is stored and the lock released: a client that reads the config
        // on this event gets the new one, and the handler that answers it can take the mutex.
        server_.sendToSubscribers(
            {FakeSwayServer::message(0x80000000, R"({"change": "reload", "current": null})")});
    }
    QString config() const {
        const std::lock_guard lock(configMutex_);
        return config_;
    }
    qsizetype configReads() const { return server_.requestsOfType(getConfigType).size(); }
    void pressBinding(const QString& command) {
        const QJsonObject event{{"change", "run"}, {"binding", QJsonObject{{"command", command}}}};
        server_.sendToSubscribers(
            {FakeSwayServer::message(0x80000005, QJsonDocument(event).toJson())});
    }

private:
    mutable std::mutex configMutex_;
    QString config_;
    std::atomic<bool> commandsSucceed_{true};
    // Declared last, so that it is built after, and destroyed before, the members its handler
    // reads through this.
    FakeSwayServer server_;
};

// The command our bindsym gave sway to run, from the recorded "bindsym ... nop <token>".
QString boundCommand(const QString& bindsym) {
    const qsizetype at = bindsym.indexOf(QLatin1String(" nop "));
    // From "bindsym --no-repeat Mod4+a nop x" this gives "nop x", the text a binding event
    // carries; the + 1 skips only the leading space. Without " nop " the result is empty.
    return at < 0 ? QString() : bindsym.mid(at + 1);
}

TEST(SwayGlobalHotKeysTest, BindsTheCombinationAsSwaySpellsItWithATokenOfOurOwn) {
    struct Case {
        KeyCombination keys;
        QString combination;
    };
    // Super is spelled Mod4 and alt Mod1. The modifiers are flags in a bit set and carry no order,
    // so the expected texts also fix the order they are written in. Other keys than ASCII letters
    // and digits go by keysym: / is slash, and é, which is U+00E9, is U00E9.
    const Case cases[] = {
        {superShiftS, "Mod4+Shift+s"},
        {{U'5', GlobalHotKeys::control | GlobalHotKeys::alt}, "Ctrl+Mod1+5"},
        {{U'/', GlobalHotKeys::super}, "Mod4+slash"},
        {{U'é', GlobalHotKeys::super | GlobalHotKeys::control}, "Mod4+Ctrl+U00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combination.toStdString());
        FakeSway sway;
        SwayGlobalHotKeys hotKeys(sway.path());

        ASSERT_TRUE(hotKeys.registerHotKey(c.keys, ours).has_value());

        const QStringList commands = sway.commands();
        ASSERT_EQ(commands.size(), 1);
        // The process id is part of the token, which keeps two running instances apart; what
        // follows the last dash is left open here.
        const QString prefix = "bindsym --no-repeat " + c.combination + " nop clipwren-hotkey-" +
                               QString::number(QCoreApplication::applicationPid()) + "-";
        EXPECT_TRUE(commands[0].startsWith(prefix)) << commands[0].toStdString();
    }

    // Two registrations of one process never share a token.
    FakeSway sway;
    SwayGlobalHotKeys hotKeys(sway.path());
    ASSERT_TRUE(hotKeys.registerHotKey(superShiftS, ours));
    ASSERT_TRUE(hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, other));
    const QStringList commands = sway.commands();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_NE(boundCommand(commands[0]), boundCommand(commands[1]));
}

TEST(SwayGlobalHotKeysTest, RefusesWhatTheConfigBindsOrSwayRefuses) {
    {
        // The config writes the keys as $mod+Shift+s behind an option, so the clash shows only
        // once $mod is replaced by Mod4 and --to-code is passed over.
        FakeSway sway("set $mod Mod4\nbindsym --to-code $mod+Shift+s exec grim\n");
        SwayGlobalHotKeys hotKeys(sway.path());
        EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, ours).has_value());
        EXPECT_EQ(sway.commands(), QStringList());  // nothing bound, nothing overwritten
    }
    {
        FakeSway sway;
        // The config leaves the keys free here, so it is sway's answer to the command that must
        // turn into an empty result.
        sway.refuseCommands();
        SwayGlobalHotKeys hotKeys(sway.path());
        EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, ours).has_value());
    }
    {
        QTemporaryDir nowhere;
        SwayGlobalHotKeys hotKeys(nowhere.filePath("sway-ipc.sock"));
        EXPECT_FALSE(hotKeys.installEventHandler([](auto) {}).has_value());
        EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, ours).has_value());
    }
}

TEST(SwayGlobalHotKeysTest, HandlerHearsOurTokenOnlyAndStopsAfterUnregister) {
    FakeSway sway;
    SwayGlobalHotKeys hotKeys(sway.path());
    QList<std::optional<HotKeyIdentity>> heard;
    ASSERT_TRUE(hotKeys.installEventHandler([&](auto identity) { heard << identity; }));
    const auto first = hotKeys.registerHotKey(superShiftS, ours);
    const auto second = hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, other);
    ASSERT_TRUE(first && second);
    const QStringList bound = sway.commands();
    ASSERT_EQ(bound.size(), 2);
    const QString firstCommand = boundCommand(bound[0]);
    const QString secondCommand = boundCommand(bound[1]);

    // Bindings of others, and ours of another process, run nothing of ours;
    // events arrive in order, so by the time ours is heard they would have been.
    sway.pressBinding("exec grim");
    // The same form as our token but with another process id, so a match on the clipwren-hotkey-
    // prefix alone would call the handler and fail the test.
    sway.pressBinding(
        QStringLiteral("nop clipwren-hotkey-%1-1").arg(QCoreApplication::applicationPid() + 1));
    sway.pressBinding(firstCommand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{ours}));

    hotKeys.unregisterHotKey(*first);
    EXPECT_EQ(sway.commands().mid(2), QStringList({"unbindsym --no-repeat Mod4+Shift+s"}));

    heard.clear();
    // The released command goes first. As events keep their order, hearing other alone shows that
    // the first was dropped and is not merely late.
    sway.pressBinding(firstCommand);
    sway.pressBinding(secondCommand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{other}));
}

// A reload drops sway's run-time bindings: ours are made again, unless the
// new config binds the keys itself, and then theirs wins.
TEST(SwayGlobalHotKeysTest, AReloadedConfigGetsOurBindingAgainUnlessItBindsTheKeys) {
    FakeSway sway;
    auto hotKeys = std::make_unique<SwayGlobalHotKeys>(sway.path());
    QList<std::optional<HotKeyIdentity>> heard;
    ASSERT_TRUE(hotKeys->installEventHandler([&](auto identity) { heard << identity; }));
    ASSERT_TRUE(hotKeys->registerHotKey(superShiftS, ours));
    const QStringList bound = sway.commands();
    ASSERT_EQ(bound.size(), 1);

    sway.reload(sway.config());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sway.commands().size() == 2; }, waitLimitMs));
    // The same text, token included, so the command taken from the first bindsym still reaches the
    // handler.
    EXPECT_EQ(sway.commands()[1], bound[0]);
    sway.pressBinding(boundCommand(bound[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, waitLimitMs));

    // Now the user binds Super+Shift+S themselves: nothing of ours is bound,
    // and going away leaves their binding alone.
    sway.reload(QStringLiteral("bindsym Mod4+Shift+s exec grim\n"));
    // Three reads: one for the registration and one for each of the two reloads. The server may
    // count a read before the client has acted on the answer, hence the extra pass through the
    // event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sway.configReads() == 3; }, waitLimitMs));
    QCoreApplication::processEvents();
    hotKeys.reset();
    // Still just the first bindsym and the one after the first reload; an unbindsym here would
    // take away the user's own binding of these keys.
    EXPECT_EQ(sway.commands().size(), 2) << sway.commands().join('\n').toStdString();
}

TEST(SwayGlobalHotKeysTest, GoingAwayUnbindsWhatIsStillBound) {
    FakeSway sway;
    {
        SwayGlobalHotKeys hotKeys(sway.path());
        const auto first = hotKeys.registerHotKey(superShiftS, ours);
        ASSERT_TRUE(hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, other));
        ASSERT_TRUE(first);
        hotKeys.unregisterHotKey(*first);
    }
    const QStringList commands = sway.commands();
    // Two bindsym, the unbindsym asked for and the one from the destructor: keys already released
    // are not unbound a second time, when someone else may have them.
    ASSERT_EQ(commands.size(), 4);
    EXPECT_EQ(commands.mid(2),
              QStringList({"unbindsym --no-repeat Mod4+Shift+s", "unbindsym --no-repeat Mod4+a"}));
}

}  // namespace
