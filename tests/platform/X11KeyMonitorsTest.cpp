/*
 * Sends key presses to a shown window and checks how key monitors see or consume them before the
 * focused line edit does. Each press goes to the native window handle, from where Qt passes it on
 * to the edit, and an event filter there counts what arrives. A monitor's own record and that
 * count together tell whether the handler ran and whether it let the press through.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "platform/linux/X11KeyMonitors.h"

namespace {

// A window with a focused line edit, counting the key presses that reach the edit.
class KeyWindow : public QWidget {
public:
    KeyWindow() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        edit->installEventFilter(&counter);
        show();
        edit->setFocus();
    }

    // A key press the way the window system delivers it: to the window first.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // The handle exists because the constructor has shown the window. sendEvent returns after
        // delivery, so the tests can check their counts right away.
        QCoreApplication::sendEvent(windowHandle(), &event);
    }

    int pressesReachingTheEdit() const { return counter.presses; }

private:
    struct PressCounter : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            presses += event->type() == QEvent::KeyPress ? 1 : 0;
            // Counts without consuming, so the edit still gets the key.
            return false;
        }
        int presses = 0;
    };

    PressCounter counter;
    // The window is its parent and deletes it. Member initializers run before the constructor
    // body, which can therefore use it.
    QLineEdit* edit = new QLineEdit(this);
};

class X11KeyMonitorsTest : public ::testing::Test {
protected:
    X11KeyMonitors monitors;
    KeyWindow window;
};

TEST_F(X11KeyMonitorsTest, LocalMonitorSeesEachPressOnceWithItsKeyCode) {
    QList<int> seen;
    ASSERT_TRUE(monitors.addLocalKeyDownMonitor([&](int keyCode) {
        seen.append(keyCode);
        return false;
    }));

    window.press(Qt::Key_Escape);
    window.press(Qt::Key_A);
    window.press(Qt::Key_Return);

    // Only Escape has a code of its own here; A and Return are both reported as otherKeyCode.
    EXPECT_EQ(seen, (QList<int>{KeyMonitors::escapeKeyCode, KeyMonitors::otherKeyCode,
                                KeyMonitors::otherKeyCode}));
    EXPECT_EQ(window.pressesReachingTheEdit(), 3);
}

TEST_F(X11KeyMonitorsTest, HandlerAnsweringTrueConsumesThePress) {
    ASSERT_TRUE(monitors.addLocalKeyDownMonitor(
        [](int keyCode) { return keyCode == KeyMonitors::escapeKeyCode; }));

    window.press(Qt::Key_Escape);
    EXPECT_EQ(window.pressesReachingTheEdit(), 0);

    window.press(Qt::Key_A);
    EXPECT_EQ(window.pressesReachingTheEdit(), 1);
}

TEST_F(X11KeyMonitorsTest, RemovedMonitorIsNoLongerCalled) {
    int calls = 0;
    const auto id = monitors.addLocalKeyDownMonitor([&](int) {
        ++calls;
        return true;
    });
    ASSERT_TRUE(id);

    monitors.removeMonitor(*id);
    window.press(Qt::Key_Escape);

    EXPECT_EQ(calls, 0);
    // The handler would have consumed the press by answering true, so its arrival confirms the
    // removal a second time.
    EXPECT_EQ(window.pressesReachingTheEdit(), 1);
}

TEST_F(X11KeyMonitorsTest, HandlerMayRemoveMonitorsWhileBeingCalled) {
    int laterCalls = 0;
    std::optional<KeyMonitors::MonitorId> first;
    std::optional<KeyMonitors::MonitorId> later;
    // The first removes itself and the one after it, as a cancel on Escape does.
    first = monitors.addLocalKeyDownMonitor([&](int) {
        // The ids are read through references when the press comes, after both have been set. This
        // removes the handler that is running, and its answer still has to count.
        monitors.removeMonitor(*first);
        monitors.removeMonitor(*later);
        return true;
    });
    later = monitors.addLocalKeyDownMonitor([&](int) {
        ++laterCalls;
        return false;
    });
    ASSERT_TRUE(first && later);

    window.press(Qt::Key_Escape);
    window.press(Qt::Key_Escape);

    EXPECT_EQ(laterCalls, 0);
    // The first press is consumed although its handler was removed during the call; the second
    // finds no monitor left and gets through, which makes 1.
    EXPECT_EQ(window.pressesReachingTheEdit(), 1);
}

TEST_F(X11KeyMonitorsTest, MonitorIdsAreNeverReused) {
    const auto a = monitors.addLocalKeyDownMonitor([](int) { return false; });
    ASSERT_TRUE(a);
    monitors.removeMonitor(*a);
    // The first id is free by now, so handing it out again would show here.
    const auto b = monitors.addLocalKeyDownMonitor([](int) { return false; });

    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);
}

TEST_F(X11KeyMonitorsTest, NoGlobalMonitorOutsideX11) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        GTEST_SKIP() << "runs against a real X server";
    }

    EXPECT_EQ(monitors.addGlobalKeyDownMonitor([](int) {}), std::nullopt);
}

}  // namespace
