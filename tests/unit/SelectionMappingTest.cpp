/*
 * Checks how a rectangle selected in layout coordinates becomes a rectangle of whole pixels in a
 * picture. One table feeds one loop, and each row's mapped rectangle is compared with the expected
 * one. The rows fit one rule: clip to the layout, subtract its top-left corner, scale each axis by
 * picture size over layout size, then round outward.
 */
#include <gtest/gtest.h>

#include <QDebug>

#include "platform/linux/portal/SelectionMapping.h"

namespace {

// gtest has no readable form of its own for a QRect, so failure messages use Qt's debug text.
std::string text(const QRect& rect) {
    QString out;
    QDebug(&out) << rect;
    return out.toStdString();
}

// Rounding outward takes the floor of the near edge and the ceiling of the far one. With 151
// pixels over 100 units, x from 50 to 100 becomes 75.5 to 151, so the result starts at 75 and is
// 76 wide.
TEST(SelectionMappingTest, ASelectionOnTheScreensLandsOnTheWholePixelsOfThePicture) {
    struct Case {
        const char* what;
        QRect layout;
        QSize picture;
        QRect selection;
        QRect expected;
    };
    const Case cases[] = {
        {"scale 1", {0, 0, 1920, 1080}, {1920, 1080}, {100, 200, 300, 400}, {100, 200, 300, 400}},
        {"scale 2", {0, 0, 1280, 800}, {2560, 1600}, {10, 20, 30, 40}, {20, 40, 60, 80}},
        {"scale 1.25 on whole pixels",
         {0, 0, 1536, 864},
         {1920, 1080},
         {4, 8, 8, 4},
         {5, 10, 10, 5}},
        {"scale 1.25 between pixels, rounded outward",
         {0, 0, 1536, 864},
         {1920, 1080},
         {1, 1, 3, 3},
         {1, 1, 4, 4}},
        {"scale 1.5 between pixels, rounded outward",
         {0, 0, 1280, 720},
         {1920, 1080},
         {1, 1, 1, 1},
         {1, 1, 2, 2}},
        {"the whole layout is the whole picture",
         {0, 0, 1280, 720},
         {1920, 1080},
         {0, 0, 1280, 720},
         {0, 0, 1920, 1080}},
        {"a screen left of the origin",
         {-1920, 0, 3840, 1080},
         {3840, 1080},
         {-100, 50, 200, 100},
         {1820, 50, 200, 100}},
        {"a screen left of and above the origin at scale 2",
         {-1280, -200, 2560, 1000},
         {5120, 2000},
         {-10, -200, 20, 10},
         {2540, 0, 40, 20}},
        {"a portrait screen at scale 1.25",
         {0, 0, 1080, 1920},
         {1350, 2400},
         {0, 1800, 1080, 120},
         {0, 2250, 1350, 150}},
        {"partly outside the layout",
         {0, 0, 100, 50},
         {200, 100},
         {-20, 40, 50, 30},
         {0, 80, 60, 20}},
        {"outside the layout", {0, 0, 100, 50}, {200, 100}, {200, 0, 10, 10}, {}},
        {"an empty selection", {0, 0, 100, 50}, {200, 100}, {10, 10, 0, 5}, {}},
        {"an odd-size picture, the axes scaled apart",
         {0, 0, 100, 50},
         {151, 75},
         {50, 25, 50, 25},
         {75, 37, 76, 38}},
        {"an odd-size picture, one logical pixel",
         {0, 0, 100, 50},
         {151, 75},
         {0, 0, 1, 1},
         {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        const QRect mapped = SelectionMapping::pictureRect(c.selection, c.layout, c.picture);
        // A row that expects nothing accepts any empty rectangle, whatever its position.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(mapped.isEmpty()) << c.what << ": " << text(mapped);
        } else {
            EXPECT_EQ(mapped, c.expected)
                << c.what << ": " << text(mapped) << " instead of " << text(c.expected);
        }
        // QRect::contains is false for a null rectangle, so empty results need their own way
        // through.
        EXPECT_TRUE(QRect(QPoint(0, 0), c.picture).contains(mapped) || mapped.isEmpty()) << c.what;
    }
}

}  // namespace
