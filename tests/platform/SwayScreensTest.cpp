/*
 * Tests the choice of a screen from the rectangle of sway's focused output, first as a plain
 * function over a list of screens and then through mainScreen(), where a callback stands in for
 * sway and a missing answer leaves the choice to the pointer.
 */
#include <gtest/gtest.h>

#include "doubles/FakeScreens.h"
#include "platform/linux/session/SwayScreens.h"

namespace {

ScreenGeometry screenAt(const QRect& frame) {
    return ScreenGeometry{frame, frame.adjusted(0, 30, 0, 0)};
}

TEST(SwayScreensTest, TheFocusedOutputPicksItsScreen) {
    const QList<ScreenGeometry> screens{screenAt(QRect(0, 0, 1600, 900)),
                                        screenAt(QRect(1600, -200, 1080, 1920)),
                                        screenAt(QRect(-1280, 0, 1280, 720))};
    struct Case {
        const char* what;
        QRect output;
        std::optional<QRect> expected;
    };
    // In the overlap case the centre is about (-25, 899), left of the first screen and below the
    // third. The output shares 50 x 200 = 10000 pixels with the first and 100 x 20 = 2000 with the
    // third, so the first wins.
    const Case cases[] = {
        {"the first output", QRect(0, 0, 1600, 900), QRect(0, 0, 1600, 900)},
        {"a portrait output above the top", QRect(1600, -200, 1080, 1920),
         QRect(1600, -200, 1080, 1920)},
        {"an output left of the origin", QRect(-1280, 0, 1280, 720), QRect(-1280, 0, 1280, 720)},
        // XWayland rounds a fractional scale's logical size differently.
        {"an output a pixel off", QRect(1, 0, 1599, 901), QRect(0, 0, 1600, 900)},
        {"centre off every screen, overlap decides", QRect(-100, 700, 150, 400),
         QRect(0, 0, 1600, 900)},
        {"an output no screen shows", QRect(5000, 5000, 100, 100), std::nullopt},
    };
    for (const Case& testCase : cases) {
        const auto found = SwayScreens::screenShowing(screens, testCase.output);
        EXPECT_EQ(found ? std::optional<QRect>(found->frame) : std::nullopt, testCase.expected)
            << testCase.what;
    }
}

TEST(SwayScreensTest, WithoutAnAnswerFromSwayThePointerDecides) {
    FakeScreens qt;
    qt.all = {screenAt(QRect(0, 0, 1600, 900)), screenAt(QRect(1600, 0, 1600, 900))};
    qt.pointer = QPoint(2000, 100);
    std::optional<QRect> focused;
    // The callback reads focused by reference, so setting it below changes the answer for the same
    // object. Until then the pointer's x of 2000 picks the second screen, which starts at 1600.
    SwayScreens screens(qt, [&focused] { return focused; });

    EXPECT_EQ(screens.mainScreen(), qt.all.at(1));
    focused = QRect(0, 0, 1600, 900);
    EXPECT_EQ(screens.mainScreen(), qt.all.at(0));
}

}  // namespace
