#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "FakeHyprland.h"
#include "QtPrinters.h"
#include "doubles/FakeKeyMonitors.h"
#include "platform/linux/hyprland/HyprlandIpc.h"
#include "platform/linux/hyprland/HyprlandKeyMonitors.h"

namespace {

constexpr int waitLimitMs = 10000;

QString ourToken() {
    return HyprlandKeyMonitors::escapeToken(QCoreApplication::applicationPid());
}

QString escapeBinding() {
    return QStringLiteral("bind ,Escape,event,") + ourToken();
}

// X11 hears nothing outside our windows, as under XWayland.
struct Monitors {
    explicit Monitors(const QString& path) : monitors(x11, std::make_unique<HyprlandIpc>(path)) {
        x11.globalAvailable = false;
    }
    FakeKeyMonitors x11;
    HyprlandKeyMonitors monitors;
};

TEST(HyprlandKeyMonitorsTest, EscapeIsBoundWhileAGlobalMonitorListensAndOurTokenReachesIt) {
    FakeHyprland hyprland;
    Monitors m(hyprland.path());
    QList<int> first;
    QList<int> second;

    const auto firstId = m.monitors.addGlobalKeyDownMonitor([&](int key) { first << key; });
    const auto secondId = m.monitors.addGlobalKeyDownMonitor([&](int key) { second << key; });

    ASSERT_TRUE(firstId && secondId);
    EXPECT_EQ(hyprland.keywords(), QStringList{escapeBinding()});
    ASSERT_TRUE(hyprland.waitForEventClient());
    // Another process's Escape is nothing of ours; events come in order.
    hyprland.press(HyprlandKeyMonitors::escapeToken(QCoreApplication::applicationPid() + 1));
    hyprland.press(ourToken());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(first, QList<int>{KeyMonitors::escapeKeyCode});
    EXPECT_EQ(second, QList<int>{KeyMonitors::escapeKeyCode});

    m.monitors.removeMonitor(*firstId);
    EXPECT_EQ(hyprland.keywords().size(), 1) << "bound while one still listens";
    m.monitors.removeMonitor(*secondId);
    EXPECT_EQ(hyprland.keywords(), QStringList({escapeBinding(), "unbind ,Escape"}));
}

TEST(HyprlandKeyMonitorsTest, EscapeStaysTheUsersOrUnboundWhereHyprlandCannotSendItToUs) {
    const struct {
        const char* what;
        QJsonArray binds;
        bool eventDispatcher;
        bool bound;
        qsizetype bindRequests;
    } cases[] = {
        {"a config without Escape", {userBinding(64, "Return")}, true, true, 1},
        {"the config binds Escape", {userBinding(0, "escape")}, true, false, 0},
        {"Super+Escape is another key", {userBinding(64, "Escape")}, true, true, 1},
        {"Escape in a submap", {userBinding(0, "Escape", "resize")}, true, true, 1},
        {"no event dispatcher", {}, false, false, 1},
    };
    for (const auto& testCase : cases) {
        FakeHyprland hyprland(testCase.binds);
        if (!testCase.eventDispatcher) {
            hyprland.refuseEventDispatcher();
        }
        Monitors m(hyprland.path());

        const auto id = m.monitors.addGlobalKeyDownMonitor([](int) {});

        EXPECT_EQ(id.has_value(), testCase.bound) << testCase.what;
        const QStringList binds = hyprland.keywords().filter(QStringLiteral("bind ,Escape"));
        EXPECT_EQ(binds.size(), testCase.bindRequests) << testCase.what;
        // Where X11 hears Escape, the monitor is there either way.
        m.x11.globalAvailable = true;
        EXPECT_TRUE(m.monitors.addGlobalKeyDownMonitor([](int) {}).has_value()) << testCase.what;
    }
    QTemporaryDir nowhere;
    Monitors absent(nowhere.filePath(QStringLiteral(".socket.sock")));
    EXPECT_FALSE(absent.monitors.addGlobalKeyDownMonitor([](int) {}).has_value());
}

TEST(HyprlandKeyMonitorsTest, AReloadBindsEscapeAgainAndGoingAwayUnbindsIt) {
    FakeHyprland hyprland;
    {
        Monitors m(hyprland.path());
        QList<int> heard;
        ASSERT_TRUE(m.monitors.addGlobalKeyDownMonitor([&](int key) { heard << key; }));
        ASSERT_TRUE(hyprland.waitForEventClient());

        hyprland.reload({userBinding(64, "Return")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return hyprland.keywords().size() == 2; }, waitLimitMs));
        EXPECT_EQ(hyprland.keywords().at(1), escapeBinding());
        hyprland.press(ourToken());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
    }
    EXPECT_EQ(hyprland.keywords().mid(2), QStringList{"unbind ,Escape"});
}

}  // namespace
