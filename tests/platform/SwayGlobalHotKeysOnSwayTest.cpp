// The sway side against a real sway, such as the one scripts/headless-sway
// starts. Skipped unless CLIPWREN_TEST_SWAYSOCK and CLIPWREN_TEST_WAYLAND_DISPLAY
// name its sockets: run on the user's own desktop, it would take their keys.
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "QtPrinters.h"
#include "platform/linux/sway/SwayGlobalHotKeys.h"
#include "platform/linux/sway/SwayIpc.h"
#include "platform/linux/sway/SwayTree.h"

namespace {

using HotKeyIdentity = GlobalHotKeys::HotKeyIdentity;

constexpr int waitLimitMs = 10000;

// True only when wtype ends within the limit with exit code 0; a wtype that cannot be started
// gives false too. WAYLAND_DISPLAY is replaced in a copy of the environment, so the keys go to the
// test sway and not to the session the test runs in.
bool press(const QStringList& arguments) {
    QProcess wtype;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WAYLAND_DISPLAY", qEnvironmentVariable("CLIPWREN_TEST_WAYLAND_DISPLAY"));
    wtype.setProcessEnvironment(environment);
    wtype.start("wtype", arguments);
    return wtype.waitForFinished(waitLimitMs) && wtype.exitCode() == 0;
}

TEST(SwayGlobalHotKeysOnSwayTest, PressReachesTheHandlerUntilUnregistered) {
    const QString socket = qEnvironmentVariable("CLIPWREN_TEST_SWAYSOCK");
    if (socket.isEmpty() || qEnvironmentVariableIsEmpty("CLIPWREN_TEST_WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "no test sway";
    }
    const HotKeyIdentity identity{GlobalHotKeys::fourCharCode("CLPW"), 1};
    // In wtype -M presses a modifier and -m releases it, so s is typed with both held and neither
    // is left down afterwards.
    const QStringList superShiftS{"-M", "logo", "-M", "shift", "s", "-m", "shift", "-m", "logo"};
    SwayIpc ipc(socket);
    QList<std::optional<HotKeyIdentity>> heard;
    {
        SwayGlobalHotKeys hotKeys(socket);
        ASSERT_TRUE(hotKeys.installEventHandler([&](auto id) { heard << id; }));
        const auto ref =
            hotKeys.registerHotKey({U's', GlobalHotKeys::super | GlobalHotKeys::shift}, identity);
        ASSERT_TRUE(ref.has_value());

        ASSERT_TRUE(press(superShiftS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
        EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{identity}));

        hotKeys.unregisterHotKey(*ref);
        // sway finds nothing left to unbind.
        EXPECT_FALSE(ipc.runCommand("unbindsym --no-repeat Mod4+Shift+s"));
        // Left registered on purpose: the end of this block destroys hotKeys, which has to unbind
        // the keys itself, and the unbindsym after the block must then find nothing.
        ASSERT_TRUE(hotKeys.registerHotKey({U'a', GlobalHotKeys::super}, identity));
    }
    EXPECT_FALSE(ipc.runCommand("unbindsym --no-repeat Mod4+a"));

    const auto outputs = ipc.request(SwayIpc::MessageType::getOutputs);
    ASSERT_TRUE(outputs.has_value());
    const auto focused = SwayTree::focusedOutput(*outputs);
    ASSERT_TRUE(focused.has_value());
    EXPECT_FALSE(focused->rect.isEmpty());
    // A window appears in the tree, inside the output, tiled to fill it.
    if (qEnvironmentVariableIsEmpty("CLIPWREN_TEST_DISPLAY")) {
        // A plain return, not a skip: the hot key checks above have already run and count as a
        // pass.
        return;
    }
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", qEnvironmentVariable("CLIPWREN_TEST_DISPLAY"));
    window.setProcessEnvironment(environment);
    window.start("xmessage", {"Clipwren"});
    QList<QRect> windows;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A failed request becomes an empty document with no windows in it, so the wait simply
            // asks again until the new window is in the tree.
            windows = SwayTree::visibleWindows(
                ipc.request(SwayIpc::MessageType::getTree).value_or(QJsonDocument()));
            return !windows.isEmpty();
        },
        waitLimitMs));
    // Comes before the assertions, since a failing ASSERT_EQ leaves the test at once.
    window.kill();
    window.waitForFinished();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(focused->rect.contains(windows[0]));
    // More than half the width tells a tiled window from a small dialog at its own size, and
    // leaves room for borders and gaps.
    EXPECT_GT(windows[0].width(), focused->rect.width() / 2);
}

}  // namespace
