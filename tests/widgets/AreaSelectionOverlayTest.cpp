/*
 * Sends mouse and key events straight to the area selection overlay and checks what it reports: a
 * dragged rectangle in the layout's coordinates, or nothing when the user gives up. The overlay
 * reports in two ways, by signals emitted while the event is handled and by a callback that comes
 * later from the event loop, so tests of the callback have to wait. Without window hints it
 * bypasses the window manager; with hints it is shown as a managed full-screen window and gives up
 * on losing the keyboard.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <functional>
#include <optional>

#include "doubles/FakePanelWindowHints.h"
#include "platform/linux/portal/AreaSelectionOverlay.h"

namespace {

// An upper limit and not a pause: qWaitFor returns as soon as its condition holds.
constexpr int waitLimitMs = 20000;

// The screens' bounding box, left of the origin, and a 2x picture of it.
const QRect layout(-100, 20, 300, 200);
const QColor pictureColour(200, 120, 40);

QImage picture() {
    // The 300 x 200 layout gives a picture of 600 x 400 pixels.
    QImage image(layout.size() * 2, QImage::Format_RGB32);
    image.fill(pictureColour);
    return image;
}

// `at` is in the widget's own coordinates. `button` is the one that changed, none for a move, and
// `held` is what is down after the event, so a release leaves the released button out.
void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A left drag from `from` to `to`, through the middle.
void drag(QWidget& widget, QPoint from, QPoint to) {
    mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The overlay is declared before the spies, which take its address as they are built. Selection
// starts in SetUp, after the spies are listening, so no signal is missed.
class AreaSelectionOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay.select(picture(), layout, [this](std::optional<QRect> logicalRect) {
            // Counted as well as kept, because a second answer with the same value would not show
            // in `answer`.
            ++answers;
            answer = logicalRect;
        });
    }

    AreaSelectionOverlay overlay;
    QSignalSpy selected{&overlay, &AreaSelectionOverlay::selected};
    QSignalSpy cancelled{&overlay, &AreaSelectionOverlay::cancelled};
    int answers = 0;
    std::optional<QRect> answer;
};

TEST_F(AreaSelectionOverlayTest, CoversTheLayoutPastTheWindowManager) {
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.geometry(), layout);
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_EQ(overlay.cursor().shape(), Qt::CrossCursor);
}

// Where a window past the compositor gets no keyboard, the compositor
// manages the overlay, which takes the keyboard for Escape.
TEST(ManagedAreaSelectionOverlayTest, IsShownThroughTheWindowHintsWithTheKeyboard) {
    FakePanelWindowHints hints;
    AreaSelectionOverlay overlay(&hints);

    // An empty callback is allowed; the signals still come.
    overlay.select(picture(), layout, {});

    EXPECT_TRUE(overlay.isVisible());
    // The opposite of the unmanaged overlay above: the compositor can only give the keyboard to a
    // window it manages.
    EXPECT_FALSE(overlay.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(overlay.windowState().testFlag(Qt::WindowFullScreen)) << "over the panels";
    EXPECT_EQ(overlay.windowType(), Qt::Tool) << "kept out of the task switcher";
    ASSERT_TRUE(hints.preparedPanels.contains(&overlay));
    EXPECT_EQ(hints.panelKeys.value(&overlay), PanelWindowHints::Keys::escape);
    EXPECT_TRUE(hints.shownPanels.contains(&overlay));
}

TEST(ManagedAreaSelectionOverlayTest, GivesUpWhenAnotherWindowTakesTheKeyboard) {
    FakePanelWindowHints hints;
    AreaSelectionOverlay overlay(&hints);
    QSignalSpy cancelled(&overlay, &AreaSelectionOverlay::cancelled);
    overlay.select(picture(), layout, {});
    overlay.activateWindow();
    // Activation is asynchronous. Without waiting for it, the overlay could not lose a keyboard it
    // never had.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.isActiveWindow(); }, waitLimitMs));
    EXPECT_TRUE(cancelled.isEmpty());

    QWidget other;
    other.show();
    other.activateWindow();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancelled.isEmpty(); }, waitLimitMs));
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(AreaSelectionOverlayTest, ADragPicksTheDraggedAreaInTheLayoutsCoordinates) {
    const std::pair<const char*, std::pair<QPoint, QPoint>> cases[] = {
        {"down and right", {{10, 20}, {60, 50}}},
        {"up and left", {{60, 50}, {10, 20}}},
    };
    for (const auto& [what, ends] : cases) {
        // A new overlay for each direction, since one answers a single time and then ignores the
        // pointer.
        AreaSelectionOverlay fresh;
        fresh.select(picture(), layout, {});
        QSignalSpy picked(&fresh, &AreaSelectionOverlay::selected);
        drag(fresh, ends.first, ends.second);
        ASSERT_EQ(picked.count(), 1) << what;
        // The drag's corner is moved by the layout's origin: 10 - 100 = -90 and 20 + 20 = 40. The
        // size is the plain distance between the ends, 60 - 10 by 50 - 20, and both directions
        // give the same rectangle.
        EXPECT_EQ(picked.at(0).at(0).toRect(), QRect(-90, 40, 50, 30)) << what;
        EXPECT_FALSE(fresh.isVisible()) << what;
    }
}

TEST_F(AreaSelectionOverlayTest, AnswersOnceFromTheEventLoop) {
    drag(overlay, {10, 20}, {60, 50});
    // The signal has gone out by now, but the callback waits for the event loop, so it may do
    // things to the overlay that would be unsound within its mouse handler.
    EXPECT_EQ(answers, 0) << "not from inside the overlay's own mouse handler";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, waitLimitMs));
    EXPECT_EQ(answer, QRect(-90, 40, 50, 30));

    // Whatever the pointer does after.
    drag(overlay, {100, 100}, {150, 150});
    mouse(overlay, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    // Gives a wrongly queued second answer the chance to arrive before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(answers, 1);
}

TEST_F(AreaSelectionOverlayTest, AClickARightClickOrEscapeGivesUp) {
    const std::pair<const char*, std::function<void(QWidget&)>> cases[] = {
        {"a click",
         [](QWidget& widget) {
             mouse(widget, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
             mouse(widget, QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
         }},
        {"a click that wobbles",
         [](QWidget& widget) {
             // One pixel each way is too little to count as an area, so it is treated as a click.
             drag(widget, {40, 40}, {41, 41});
         }},
        {"a right click",
         [](QWidget& widget) {
             mouse(widget, QEvent::MouseButtonPress, {40, 40}, Qt::RightButton, Qt::RightButton);
             mouse(widget, QEvent::MouseButtonRelease, {40, 40}, Qt::RightButton, Qt::NoButton);
         }},
        {"Escape",
         [](QWidget& widget) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&widget, &escape);
         }},
    };
    for (const auto& [what, act] : cases) {
        // The outer optional tells whether the callback has come, the inner one what it said. A
        // single optional could not tell giving up from not having been answered yet.
        std::optional<std::optional<QRect>> given;
        AreaSelectionOverlay fresh;
        // The empty callback is not enough here: the case also checks that giving up is answered
        // with no rectangle.
        fresh.select(picture(), layout,
                     [&given](std::optional<QRect> logicalRect) { given = logicalRect; });
        QSignalSpy gaveUp(&fresh, &AreaSelectionOverlay::cancelled);
        QSignalSpy picked(&fresh, &AreaSelectionOverlay::selected);
        act(fresh);
        // Checked without waiting, as the signal comes from within the event handler.
        EXPECT_EQ(gaveUp.count(), 1) << what;
        EXPECT_EQ(picked.count(), 0) << what;
        EXPECT_FALSE(fresh.isVisible()) << what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return given.has_value(); }, waitLimitMs)) << what;
        EXPECT_FALSE(given->has_value()) << what;
    }
}

TEST_F(AreaSelectionOverlayTest, ThePictureIsDimmedOutsideTheAreaBeingDragged) {
    // No release follows, so the overlay is caught in the middle of a drag, with the area running
    // from (10, 20) to (110, 120).
    mouse(overlay, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    mouse(overlay, QEvent::MouseMove, {110, 120}, Qt::NoButton, Qt::LeftButton);
    const QImage shown = overlay.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size() / shown.devicePixelRatio(), layout.size());
    const qreal ratio = shown.devicePixelRatio();
    // Takes widget coordinates and scales them, since a grab on a high-density screen has more
    // pixels than the widget has units.
    auto at = [&](int x, int y) { return shown.pixelColor(QPoint(x, y) * ratio); };
    EXPECT_EQ(at(50, 60), pictureColour) << "inside, as the picture is";
    // One point above and to the left of the area, one to its right at a height within it, and one
    // beyond its lower right corner.
    for (const QPoint outside : {QPoint(5, 5), QPoint(150, 60), QPoint(250, 180)}) {
        const QColor dimmed = at(outside.x(), outside.y());
        // Dimming has to be plain to see: red falls from 200 to below 160 and green from 120 to
        // below 100.
        EXPECT_LT(dimmed.red(), pictureColour.red() - 40) << outside.x() << "," << outside.y();
        EXPECT_LT(dimmed.green(), pictureColour.green() - 20) << outside.x() << "," << outside.y();
    }
    EXPECT_EQ(selected.count() + cancelled.count(), 0) << "nothing until the button is released";
}

}  // namespace
