/*
 * Checks the size, font and scaling of the key caps, first from what the widget reports and then
 * from its pixels. The table of sizes drives the tests for short and long labels, and the scaling
 * test works on the small cap alone. Pixels are drawn on a transparent image, so alpha tells cap
 * from margin.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "views/onboarding/OnboardingKeyCap.h"

namespace {

struct CapCase {
    KeyCapSize size;
    int side;
    int fontPixelSize;
};

const CapCase capCases[] = {
    {KeyCapSize::small, 38, 15},
    {KeyCapSize::large, 48, 19},
};

// The cap's own pixels on a clear background.
QImage pixels(OnboardingKeyCap& cap) {
    // The image has the widget's full size, not the scaled cap's, so widget coordinates can be
    // used as pixel coordinates.
    QImage image(cap.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    cap.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(OnboardingKeyCapTest, EachSizeHasItsSquareAndFont) {
    for (const CapCase& c : capCases) {
        SCOPED_TRACE(c.side);
        OnboardingKeyCap cap(QStringLiteral("S"), c.size);
        EXPECT_EQ(cap.size(), QSize(c.side, c.side));
        EXPECT_EQ(cap.sizeHint(), QSize(c.side, c.side));
        EXPECT_EQ(cap.capRect(), QRectF(0, 0, c.side, c.side));
        EXPECT_EQ(cap.labelFont().pixelSize(), c.fontPixelSize) << "a short label keeps its size";
        EXPECT_EQ(cap.labelFont().weight(), QFont::Medium);
    }
}

TEST(OnboardingKeyCapTest, SuperShrinksToFitInsideEitherCap) {
    for (const CapCase& c : capCases) {
        SCOPED_TRACE(c.side);
        OnboardingKeyCap cap(QStringLiteral("Super"), c.size);
        const QFont font = cap.labelFont();
        EXPECT_LT(font.pixelSize(), c.fontPixelSize);
        // The inset counts on both sides. The width is measured with the shrunken font itself, so
        // the check holds for whichever font the system supplies.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(QStringLiteral("Super")),
                  c.side - 2 * OnboardingKeyCap::labelInset);
        EXPECT_GE(font.pixelSize(), 7) << "still legible";
    }
}

TEST(OnboardingKeyCapTest, ScaledCapKeepsItsSquareAndDrawsSmallerAboutTheCentre) {
    OnboardingKeyCap cap(QStringLiteral("⇧"), KeyCapSize::small);
    cap.setScale(0.75);
    EXPECT_EQ(cap.size(), QSize(38, 38)) << "the layout keeps the full square";
    // 38 x 0.75 = 28.5, and half of the remaining 9.5 is the margin of 4.75 on each side.
    EXPECT_EQ(cap.capRect(), QRectF(4.75, 4.75, 28.5, 28.5));

    const QImage image = pixels(cap);
    // The glass covers the centre and leaves the margin around the scaled cap clear.
    EXPECT_GT(qAlpha(image.pixel(19, 19)), 0);
    // The scaled cap spans 4.75 to 33.25, so 2 and 35 fall in the margin on all four sides.
    for (const QPoint outside : {QPoint(19, 2), QPoint(19, 35), QPoint(2, 19), QPoint(35, 19)}) {
        EXPECT_EQ(qAlpha(image.pixel(outside)), 0) << outside.x() << "," << outside.y();
    }
    // Unscaled, the same points are inside the cap.
    cap.setScale(1.0);
    EXPECT_GT(qAlpha(pixels(cap).pixel(19, 2)), 0);
}

}  // namespace
