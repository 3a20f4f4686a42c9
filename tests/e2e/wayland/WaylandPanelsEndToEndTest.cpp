// The toolbar and the preview card on sway: X windows on XWayland that bypass
// the window manager, so they sit where the app puts them instead of being
// tiled; the toolbar opens with Super+Shift+S, which sway passes on.
#include "ClipwrenWaylandTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

const QString toolbarTitle = QStringLiteral("^Clipwren Capture$");
const QString previewTitle = QStringLiteral("^Clipwren Preview$");

// The toolbar: 440 x 70, centred, 18 below the top of the screen. The card:
// 320 x 280, 24 from the right and bottom edges.
const QRect toolbarFrame{(1600 - 440) / 2, 18, 440, 70};
const QRect previewFrame{1600 - 24 - 320, 900 - 24 - 280, 320, 280};

class WaylandPanelsEndToEndTest : public ClipwrenWaylandTest {
protected:
    // Presses Super+Shift+S until the toolbar shows, as a user would: the app
    // may still be telling sway about the shortcut. The toolbars, or none.
    QList<WindowId> pressForToolbar() {
        QList<WindowId> toolbars;
        e2e::waitUntil(
            [&] {
                const auto typed = desktop().run(
                    QStringLiteral("wtype"),
                    {QStringLiteral("-M"), QStringLiteral("logo"), QStringLiteral("-M"),
                     QStringLiteral("shift"), QStringLiteral("s"), QStringLiteral("-m"),
                     QStringLiteral("shift"), QStringLiteral("-m"), QStringLiteral("logo")});
                EXPECT_EQ(typed.exitCode, 0) << "wtype could not type on the desktop";
                if (typed.exitCode != 0) {
                    return true;
                }
                return e2e::waitUntil(
                    [&] {
                        toolbars = visibleWindows(toolbarTitle);
                        return !toolbars.isEmpty();
                    },
                    10s);
            },
            30s);
        return toolbars;
    }

    // Nothing global hears Escape on Wayland: the app binds it in sway while
    // the toolbar is up. It may not be bound yet the moment the toolbar shows,
    // so press until the toolbar goes, as a user would.
    bool escapeClosesToolbar() {
        return e2e::waitUntil(
            [&] {
                desktop().run(QStringLiteral("wtype"),
                              {QStringLiteral("-k"), QStringLiteral("Escape")});
                return e2e::waitUntil([&] { return visibleWindows(toolbarTitle).isEmpty(); }, 5s);
            },
            30s);
    }
};

TEST_F(WaylandPanelsEndToEndTest, SuperShiftSOpensTheToolbar) {
    ASSERT_TRUE(visibleWindows(toolbarTitle).isEmpty());

    const QList<WindowId> toolbars = pressForToolbar();
    ASSERT_EQ(toolbars.size(), 1) << "no window titled \"Clipwren Capture\" appeared";
    EXPECT_TRUE(isOverrideRedirect(toolbars.first())) << "the toolbar is left to sway to place";
    EXPECT_EQ(settledGeometry(toolbars.first(), toolbarFrame), toolbarFrame);

    EXPECT_TRUE(escapeClosesToolbar()) << "Escape left the toolbar open";
}

// A reload of sway's config drops the bindings made at run time; the app
// makes its binding again.
TEST_F(WaylandPanelsEndToEndTest, SuperShiftSStillWorksAfterSwayReloadsItsConfig) {
    ASSERT_EQ(pressForToolbar().size(), 1) << "the shortcut did not work before the reload";
    ASSERT_TRUE(escapeClosesToolbar());

    const auto reloaded = desktop().run(QStringLiteral("swaymsg"), {QStringLiteral("reload")});
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.text().toStdString();

    EXPECT_EQ(pressForToolbar().size(), 1) << "Super+Shift+S does nothing after the reload";
    EXPECT_TRUE(escapeClosesToolbar()) << "Escape left the toolbar open";
}

TEST_F(WaylandPanelsEndToEndTest, PreviewCardFollowsACaptureAndLeavesByItself) {
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);

    QList<WindowId> cards;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            cards = visibleWindows(previewTitle);
            return !cards.isEmpty();
        },
        30s))
        << "no window titled \"Clipwren Preview\" appeared";
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(isOverrideRedirect(cards.first())) << "the card is left to sway to place";
    EXPECT_EQ(settledGeometry(cards.first(), previewFrame), previewFrame);

    // It stays about 4 seconds; a loaded machine gets all the time it needs.
    EXPECT_TRUE(e2e::waitUntil([&] { return visibleWindows(previewTitle).isEmpty(); }, 30s))
        << "the card did not leave by itself";
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

}  // namespace
