#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>

#include "FakeHyprland.h"
#include "QtPrinters.h"
#include "platform/linux/hyprland/HyprlandGlobalHotKeys.h"

namespace {

using KeyCombination = GlobalHotKeys::KeyCombination;
using HotKeyIdentity = GlobalHotKeys::HotKeyIdentity;

constexpr int waitLimitMs = 10000;
constexpr HotKeyIdentity ours{GlobalHotKeys::fourCharCode("CLPW"), 1};
constexpr HotKeyIdentity other{GlobalHotKeys::fourCharCode("CLPW"), 2};
constexpr KeyCombination superShiftS{U's', GlobalHotKeys::super | GlobalHotKeys::shift};

QString tokenPrefix() {
    return QStringLiteral("clipwren-hotkey-%1-").arg(QCoreApplication::applicationPid());
}

// The event data our binding sends, from the recorded "bind <keys>,event,<token>".
QString boundToken(const QString& bind) {
    const qsizetype at = bind.indexOf(QLatin1String(",event,"));
    return at < 0 ? QString() : bind.mid(at + 7);
}

TEST(HyprlandGlobalHotKeysTest, BindsTheCombinationAsHyprlandSpellsItToSendATokenOfOurOwn) {
    struct Case {
        KeyCombination keys;
        QString combination;
    };
    const Case cases[] = {
        {superShiftS, "SUPER SHIFT,S"},
        {{U'5', GlobalHotKeys::control | GlobalHotKeys::alt}, "CTRL ALT,5"},
        {{U'/', GlobalHotKeys::super}, "SUPER,slash"},
        {{U'é', GlobalHotKeys::super | GlobalHotKeys::control}, "SUPER CTRL,U00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combination.toStdString());
        FakeHyprland hyprland;
        HyprlandGlobalHotKeys hotKeys(hyprland.path());

        ASSERT_TRUE(hotKeys.registerHotKey(c.keys, ours).has_value());

        const QStringList keywords = hyprland.keywords();
        ASSERT_EQ(keywords.size(), 1);
        EXPECT_TRUE(keywords[0].startsWith("bind " + c.combination + ",event," + tokenPrefix()))
            << keywords[0].toStdString();
    }

    // Two registrations of one process never share a token.
    FakeHyprland hyprland;
    HyprlandGlobalHotKeys hotKeys(hyprland.path());
    ASSERT_TRUE(hotKeys.registerHotKey(superShiftS, ours));
    ASSERT_TRUE(hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, other));
    const QStringList keywords = hyprland.keywords();
    ASSERT_EQ(keywords.size(), 2);
    EXPECT_NE(boundToken(keywords[0]), boundToken(keywords[1]));
}

TEST(HyprlandGlobalHotKeysTest, RefusesWhatTheConfigBindsOrHyprlandRefuses) {
    struct Case {
        const char* name;
        QJsonObject binding;
        bool refused;
    };
    const Case cases[] = {
        {"the same keys", userBinding(64 | 1, "S"), true},
        {"the key in lower case", userBinding(64 | 1, "s"), true},
        {"on release",
         [] {
             QJsonObject binding = userBinding(64 | 1, "s");
             binding["release"] = true;
             return binding;
         }(),
         true},
        {"without Shift", userBinding(64, "S"), false},
        {"with Ctrl as well", userBinding(64 | 1 | 4, "S"), false},
        {"in another submap", userBinding(64 | 1, "S", "resize"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHyprland hyprland({userBinding(64, "Return"), c.binding});
        HyprlandGlobalHotKeys hotKeys(hyprland.path());

        EXPECT_EQ(hotKeys.registerHotKey(superShiftS, ours).has_value(), !c.refused);

        if (c.refused) {
            EXPECT_EQ(hyprland.keywords(), QStringList());  // nothing bound, nothing taken over
        }
    }
    {
        FakeHyprland hyprland;
        hyprland.refuseKeywords();
        HyprlandGlobalHotKeys hotKeys(hyprland.path());
        EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, ours).has_value());
    }
    {
        QTemporaryDir nowhere;
        HyprlandGlobalHotKeys hotKeys(nowhere.filePath(".socket.sock"));
        EXPECT_FALSE(hotKeys.installEventHandler([](auto) {}).has_value());
        EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, ours).has_value());
    }
}

TEST(HyprlandGlobalHotKeysTest, HandlerHearsOurTokenOnlyAndStopsAfterUnregister) {
    FakeHyprland hyprland;
    HyprlandGlobalHotKeys hotKeys(hyprland.path());
    QList<std::optional<HotKeyIdentity>> heard;
    ASSERT_TRUE(hotKeys.installEventHandler([&](auto identity) { heard << identity; }));
    const auto first = hotKeys.registerHotKey(superShiftS, ours);
    const auto second = hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, other);
    ASSERT_TRUE(first && second);
    const QStringList bound = hyprland.keywords();
    ASSERT_EQ(bound.size(), 2);
    const QString firstToken = boundToken(bound[0]);
    const QString secondToken = boundToken(bound[1]);
    ASSERT_TRUE(hyprland.waitForEventClient());

    // Events of others, and ours of another process, are nothing of ours;
    // events arrive in order, so by the time ours is heard they would have been.
    hyprland.press("screenshot");
    hyprland.press(
        QStringLiteral("clipwren-hotkey-%1-1").arg(QCoreApplication::applicationPid() + 1));
    hyprland.press(firstToken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{ours}));

    hotKeys.unregisterHotKey(*first);
    EXPECT_EQ(hyprland.keywords().mid(2), QStringList({"unbind SUPER SHIFT,S"}));

    heard.clear();
    hyprland.press(firstToken);
    hyprland.press(secondToken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{other}));
}

// Without the `event` dispatcher the keys start our program again, its path
// quoted for the shell Hyprland runs it with.
TEST(HyprlandGlobalHotKeysTest, AHyprlandWithoutTheEventDispatcherRunsOurProgramAgain) {
    FakeHyprland hyprland;
    hyprland.refuseEventDispatcher();
    HyprlandGlobalHotKeys hotKeys(hyprland.path(), "/opt/my apps/it's/clipwren");

    ASSERT_TRUE(hotKeys.registerHotKey(superShiftS, ours).has_value());

    const QStringList keywords = hyprland.keywords();
    ASSERT_EQ(keywords.size(), 2);
    EXPECT_TRUE(keywords[0].startsWith("bind SUPER SHIFT,S,event,"));
    EXPECT_EQ(keywords[1], R"(bind SUPER SHIFT,S,exec,'/opt/my apps/it'\''s/clipwren')");
    EXPECT_TRUE(hotKeys.route().contains("starts Clipwren again"));
}

// A reload drops Hyprland's run-time bindings: ours are made again, unless the
// new config binds the keys itself, and then theirs wins.
TEST(HyprlandGlobalHotKeysTest, AReloadedConfigGetsOurBindingAgainUnlessItBindsTheKeys) {
    FakeHyprland hyprland;
    auto hotKeys = std::make_unique<HyprlandGlobalHotKeys>(hyprland.path());
    QList<std::optional<HotKeyIdentity>> heard;
    ASSERT_TRUE(hotKeys->installEventHandler([&](auto identity) { heard << identity; }));
    ASSERT_TRUE(hotKeys->registerHotKey(superShiftS, ours));
    const QStringList bound = hyprland.keywords();
    ASSERT_EQ(bound.size(), 1);
    ASSERT_TRUE(hyprland.waitForEventClient());

    hyprland.reload({userBinding(64, "Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hyprland.keywords().size() == 2; }, waitLimitMs));
    EXPECT_EQ(hyprland.keywords()[1], bound[0]);
    hyprland.press(boundToken(bound[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, waitLimitMs));

    // Now the user binds Super+Shift+S themselves: nothing of ours is bound,
    // and going away leaves their binding alone.
    hyprland.reload({userBinding(64 | 1, "S")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hyprland.bindListReads() == 3; }, waitLimitMs));
    QCoreApplication::processEvents();
    hotKeys.reset();
    EXPECT_EQ(hyprland.keywords().size(), 2) << hyprland.keywords().join('\n').toStdString();
}

TEST(HyprlandGlobalHotKeysTest, GoingAwayUnbindsWhatIsStillBound) {
    FakeHyprland hyprland;
    {
        HyprlandGlobalHotKeys hotKeys(hyprland.path());
        const auto first = hotKeys.registerHotKey(superShiftS, ours);
        ASSERT_TRUE(hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, other));
        ASSERT_TRUE(first);
        hotKeys.unregisterHotKey(*first);
    }
    const QStringList keywords = hyprland.keywords();
    ASSERT_EQ(keywords.size(), 4);
    EXPECT_EQ(keywords.mid(2), QStringList({"unbind SUPER SHIFT,S", "unbind SUPER,A"}));
}

}  // namespace
