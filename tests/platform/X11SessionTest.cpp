// Behaviour that needs a real X server. Offscreen these tests check only that
// nothing happens; run the binary with QT_QPA_PLATFORM=xcb under Xvfb to
// exercise the X11 side (scripts run it that way as well).
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include "platform/linux/QtScreens.h"
#include "platform/linux/X11KeyMonitors.h"
#include "platform/linux/X11PanelWindowHints.h"

namespace {

constexpr int waitLimitMs = 10000;

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(waitLimitMs);
    return QString::fromUtf8(process.readAllStandardOutput());
}

#define REQUIRE_X11_WITH(tool)                                            \
    if (!onX11()) {                                                       \
        GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";        \
    }                                                                     \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty()) { \
        GTEST_SKIP() << tool " is not installed";                         \
    }

TEST(X11SessionTest, OffX11PanelHintsDoNothingAndNoCompositorIsReported) {
    if (onX11()) {
        GTEST_SKIP() << "checks the fallback without X";
    }
    X11PanelWindowHints hints;
    QWidget panel;

    hints.prepareFloatingPanel(panel);

    EXPECT_FALSE(hints.compositorActive());
}

TEST(X11SessionTest, MainScreenIsAScreenQtKnows) {
    QtScreens screens;

    const auto main = screens.mainScreen();
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(screens.screens().contains(*main));
    EXPECT_EQ(screens.screens().size(), QGuiApplication::screens().size());
}

TEST(X11SessionTest, FloatingPanelSkipsTaskbarAndPagerOnEveryDesktop) {
    REQUIRE_X11_WITH("xprop");
    X11PanelWindowHints hints;
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.resize(100, 50);

    hints.prepareFloatingPanel(panel);
    const QString id = QString::number(panel.winId());
    const QString before =
        runTool(u"xprop"_qs, {u"-id"_qs, id, u"_NET_WM_STATE"_qs, u"_NET_WM_DESKTOP"_qs});
    EXPECT_TRUE(before.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_qs)) << before.toStdString();
    EXPECT_TRUE(before.contains(u"_NET_WM_STATE_SKIP_PAGER"_qs)) << before.toStdString();
    EXPECT_TRUE(before.contains(u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_qs))
        << before.toStdString();

    // Qt adds its own states when showing and keeps ours.
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, waitLimitMs));
    const QString after = runTool(u"xprop"_qs, {u"-id"_qs, id, u"_NET_WM_STATE"_qs});
    EXPECT_TRUE(after.contains(u"_NET_WM_STATE_ABOVE"_qs)) << after.toStdString();
    EXPECT_TRUE(after.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_qs)) << after.toStdString();
}

TEST(X11SessionTest, GlobalMonitorSeesKeysPressedAnywhere) {
    REQUIRE_X11_WITH("xdotool");
    X11KeyMonitors monitors;
    QList<int> seen;
    const auto id = monitors.addGlobalKeyDownMonitor([&](int keyCode) { seen.append(keyCode); });
    ASSERT_TRUE(id.has_value());

    runTool(u"xdotool"_qs, {u"key"_qs, u"Escape"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(seen, QList<int>{KeyMonitors::escapeKeyCode});

    runTool(u"xdotool"_qs, {u"key"_qs, u"a"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2; }, waitLimitMs));
    EXPECT_EQ(seen, (QList<int>{KeyMonitors::escapeKeyCode, KeyMonitors::otherKeyCode}));

    // Removed: later presses are not reported. A second monitor added afterwards
    // is the witness that events are flowing again and the first stays silent.
    monitors.removeMonitor(*id);
    QList<int> witness;
    ASSERT_TRUE(monitors.addGlobalKeyDownMonitor([&](int keyCode) { witness.append(keyCode); }));
    runTool(u"xdotool"_qs, {u"key"_qs, u"Escape"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !witness.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(seen.size(), 2);
}

}  // namespace
