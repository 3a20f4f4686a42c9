// The mode toolbar as a user meets it: opened by launching Clipwren again,
// placed and stacked by the window manager, and dismissed with Escape.
#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using ToolbarEndToEndTest = ClipwrenDesktopTest;

TEST_F(ToolbarEndToEndTest, SecondLaunchShowsToolbarCentredBelowWorkAreaTopWithoutTakingFocus) {
    ASSERT_FALSE(visibleToolbar().has_value()) << "the toolbar shows before any request";

    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    const QRect workArea = driver_.workArea();
    // The margin check further down counts from the work area's top, so it proves something only
    // when that differs from 0.
    ASSERT_GT(workArea.top(), 0) << "the tray host reserves no space, so the work area's top is "
                                    "not told apart from the screen's";
    const std::optional<QRect> geometry = driver_.geometry(*toolbar);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->size(), toolbarSize);
    // Integer division drops an odd leftover pixel, so the expected left edge is rounded down.
    EXPECT_EQ(geometry->left(), (screenWidth - toolbarSize.width()) / 2);
    EXPECT_EQ(geometry->top(), workArea.top() + toolbarTopMargin);

    const QString properties =
        driver_.properties(*toolbar, {QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_STATE")});
    EXPECT_TRUE(properties.contains(QStringLiteral("\"clipwren\""))) << properties.toStdString();
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
        << properties.toStdString();

    // Once the window manager lists the toolbar it has also settled the focus.
    QList<DesktopDriver::WindowId> stacking;
    // The lambda stores each list in stacking, so the order check below works on the very list in
    // which the toolbar was found.
    ASSERT_TRUE(e2e::waitUntil([&] {
        stacking = driver_.stackingOrder();
        return stacking.contains(*toolbar);
    })) << "the window manager does not manage the toolbar";
    EXPECT_GT(stacking.indexOf(*toolbar), stacking.indexOf(target_))
        << "the toolbar is below the window the user works in";
    EXPECT_EQ(driver_.activeWindow(), target_) << "the toolbar took the focus";

    // Raising the other window does not bring it above the toolbar.
    driver_.activate(target_);
    // The earlier list is a snapshot, so it is read again after the raise. A toolbar missing from
    // the new list has index -1, which can't be greater than the target's index, so that fails the
    // check too.
    stacking = driver_.stackingOrder();
    EXPECT_GT(stacking.indexOf(*toolbar), stacking.indexOf(target_))
        << "the toolbar went below a raised window";
}

TEST_F(ToolbarEndToEndTest, BurstOfLaunchesShowsOneToolbar) {
    for (int launch = 0; launch < 3; ++launch) {
        ASSERT_EQ(app_.launchAgain(), 0);
    }

    ASSERT_TRUE(e2e::waitUntil([&] { return visibleToolbar().has_value(); }));
    // The pattern is anchored at both ends, so a window with a longer title that merely contains
    // these words is not counted.
    EXPECT_EQ(driver_.visibleWindows(QStringLiteral("^Clipwren Capture$")).size(), 1);
    EXPECT_TRUE(app_.isRunning());
}

TEST_F(ToolbarEndToEndTest, EscapeInAnotherWindowRemovesToolbar) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());
    // With the target window active, the toolbar has to react to Escape without having the
    // keyboard focus; otherwise the test would show only ordinary key handling.
    ASSERT_EQ(driver_.activeWindow(), target_);

    driver_.pressKey(QStringLiteral("Escape"));

    EXPECT_TRUE(e2e::waitUntil([&] { return !visibleToolbar().has_value(); }))
        << "the toolbar stayed after Escape";
    // The toolbar would also vanish if the app had ended, so this tells a dismissal from an exit.
    EXPECT_TRUE(app_.isRunning());
    EXPECT_TRUE(recorder_.runs().isEmpty()) << "Escape started the capture tool";
}

}  // namespace
