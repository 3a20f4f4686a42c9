// How a pinned capture is sized, zoomed and kept under the pointer.
#include <gtest/gtest.h>

#include "views/pin/PinGeometry.h"

namespace {

TEST(PinGeometryTest, OnePixelOfTheCaptureIsOnePixelOfTheScreenAtEveryScale) {
    struct Case {
        QSize pixels;
        qreal ratio;
        qreal zoom;
        QSize window;
    };
    const Case cases[] = {
        {{400, 300}, 1, 1, {400, 300}},   {{400, 300}, 2, 1, {200, 150}},
        {{400, 300}, 1.5, 1, {267, 200}}, {{400, 300}, 1, 4, {1600, 1200}},
        {{401, 301}, 2, 0.5, {100, 75}},  {{40, 30}, 1, 0.1, {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels.width() << "x" << c.pixels.height() << " at "
                                        << c.ratio << ", zoom " << c.zoom);
        EXPECT_EQ(PinGeometry::windowSize(c.pixels, c.ratio, c.zoom), c.window);
    }
}

TEST(PinGeometryTest, APinOpensAtItsRealSizeUnlessThatCoversMostOfTheScreen) {
    // Fits: real size.
    EXPECT_DOUBLE_EQ(PinGeometry::openingZoom({800, 600}, 1, {1920, 1040}), 1.0);
    // A 4K capture on a scale-2 screen of 1920 x 1040 logical pixels is too tall by a bit.
    EXPECT_DOUBLE_EQ(PinGeometry::openingZoom({3840, 2160}, 2, {1920, 1040}), 0.9 * 1040 / 1080);
    // A 4K capture on a scale-1 laptop screen: limited by its width.
    EXPECT_DOUBLE_EQ(PinGeometry::openingZoom({3840, 1000}, 1, {1366, 740}), 0.9 * 1366 / 3840);
    // Never below the smallest zoom.
    EXPECT_DOUBLE_EQ(PinGeometry::openingZoom({60000, 100}, 1, {1000, 700}), 0.1);
}

TEST(PinGeometryTest, TheWheelZoomsInTenthsBetweenTenAndFourHundredPercent) {
    EXPECT_DOUBLE_EQ(PinGeometry::zoomedBy(1.0, 1), 1.1);
    EXPECT_DOUBLE_EQ(PinGeometry::zoomedBy(1.0, -3), 0.7);
    EXPECT_DOUBLE_EQ(PinGeometry::zoomedBy(0.2, -5), 0.1);
    EXPECT_DOUBLE_EQ(PinGeometry::zoomedBy(3.9, 4), 4.0);
    // From a fitted zoom, back to exactly 100 % on whole steps.
    EXPECT_DOUBLE_EQ(PinGeometry::zoomedBy(0.87, 1), 1.0);
}

TEST(PinGeometryTest, ZoomingKeepsTheSpotUnderThePointer) {
    // The pointer 100 px right and 50 px down of the top-left; doubling the
    // zoom moves that spot to 200, 100 unless the window moves back by as much.
    EXPECT_EQ(PinGeometry::topLeftKeeping({600, 450}, {500, 400}, 1.0, 2.0), QPoint(400, 350));
    EXPECT_EQ(PinGeometry::topLeftKeeping({600, 450}, {500, 400}, 2.0, 1.0), QPoint(550, 425));
}

}  // namespace
