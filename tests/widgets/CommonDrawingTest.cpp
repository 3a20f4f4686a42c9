/*
 * Draws symbols and glass shapes into off-screen images and checks the resulting pixels, with
 * tolerances where rounding can shift a value. The palette tests draw nothing; they compare the
 * colours computed from a light and a dark QPalette. Each symbol name runs as its own
 * parameterised case, so a missing drawing is reported for that name alone. The glass tests share
 * one paint helper, which keeps canvas, shape and shadows the same while translucency and palette
 * vary.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "support/ThemePalettes.h"
#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"

namespace {

using testing_palettes::darkPalette;
using testing_palettes::lightPalette;

// Every symbol the program draws.
const char* const programSymbols[] = {
    "selection.pin.in.out",
    "macwindow",
    "display",
    "photo",
    "eye",
    "square.and.arrow.down",
    "pencil",
    "trash",
    "xmark",
    "crop",
    "rectangle.inset.filled",
    "camera.viewfinder",
    "folder.fill",
    "folder",
    "gear",
    "camera",
    "keyboard",
    "doc.on.doc",
    "bolt.fill",
    "doc.on.clipboard.fill",
    "sparkles",
    "doc.on.clipboard",
    "folder.badge.plus",
    "checkmark.circle.fill",
    "checkmark.square.fill",
    "square",
    "sunrise.fill",
    "chevron.right",
    "rectangle.dashed.badge.record",
    "hand.raised.fill",
    "checkmark.shield.fill",
    "lock.open",
    "arrow.clockwise",
};

class SymbolImagesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SymbolImagesTest, DrawsTheSymbolInOneColourAtThePixelRatio) {
    const QColor colour(0x20, 0x60, 0xd0);
    const QPixmap pixmap = SymbolImages::pixmap(QLatin1String(GetParam()), 16, colour, 2.0);
    ASSERT_FALSE(pixmap.isNull());
    // A size of 16 at a pixel ratio of 2.0 needs 16 * 2 = 32 real pixels on each side.
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);

    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are skipped because colour restored from premultiplied storage is
            // coarse there: at alpha 10, one stored step is worth about 25 in a channel, far
            // beyond the tolerance of 3.
            if (pixel.alpha() < 128) {
                continue;
            }
            ++covered;
            EXPECT_NEAR(pixel.red(), colour.red(), 3);
            EXPECT_NEAR(pixel.green(), colour.green(), 3);
            EXPECT_NEAR(pixel.blue(), colour.blue(), 3);
        }
    }
    // Something recognisable was drawn, not an empty or a filled square.
    EXPECT_GT(covered, 32 * 32 / 20);
    // With integer division the limits are 1024 / 20 = 51 and 9216 / 10 = 921, so between 52 and
    // 920 covered pixels pass.
    EXPECT_LT(covered, 32 * 32 * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(ProgramSymbols, SymbolImagesTest, ::testing::ValuesIn(programSymbols));

TEST(SymbolImagesUnknownTest, AnUnknownNameGivesNoImage) {
    // Both calls have to agree on an unknown name: contains denies it and pixmap returns a null
    // pixmap instead of a blank one.
    EXPECT_FALSE(SymbolImages::contains(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(
        SymbolImages::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black, 1.0).isNull());
}

TEST(PaletteTest, TextLevelsFadeTheWindowTextOfEitherTheme) {
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        const QColor windowText = palette.color(QPalette::WindowText);
        // Starts just above full opacity, so that a first level with alpha 1.0 still passes the
        // strict comparison.
        qreal previousAlpha = 1.01;
        for (Palette::TextLevel level :
             {Palette::TextLevel::primary, Palette::TextLevel::secondary,
              Palette::TextLevel::tertiary, Palette::TextLevel::quaternary}) {
            const QColor text = Palette::text(level, palette);
            // rgb() leaves the alpha out, so this checks that the levels share one colour and
            // differ in opacity alone.
            EXPECT_EQ(text.rgb(), windowText.rgb());
            EXPECT_LT(text.alphaF(), previousAlpha);
            previousAlpha = text.alphaF();
        }
        // Alpha falls at each step, so the last value is the smallest; above zero, even the
        // faintest level can still be seen.
        EXPECT_GT(previousAlpha, 0.0);
    }
}

TEST(PaletteTest, NamedColoursFollowTheTheme) {
    EXPECT_FALSE(Palette::isDark(lightPalette()));
    EXPECT_TRUE(Palette::isDark(darkPalette()));
    // Dark variants are lighter, so they read on dark glass.
    for (Palette::Colour colour :
         {Palette::Colour::blue, Palette::Colour::green, Palette::Colour::red,
          Palette::Colour::orange, Palette::Colour::yellow, Palette::Colour::purple,
          Palette::Colour::cyan}) {
        EXPECT_GT(Palette::colour(colour, darkPalette()).lightness(),
                  Palette::colour(colour, lightPalette()).lightness());
    }
}

// A 200 x 100 canvas with a capsule of 120 x 40 at (40, 20).
class GlassPainterTest : public ::testing::Test {
protected:
    QImage paint(bool translucent, const QPalette& palette) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        GlassPainter glass(translucent, {{QColor::fromRgbF(0, 0, 0, 0.32), 20, QPointF(0, 10)},
                                         {QColor::fromRgbF(0, 0, 0, 0.14), 3, QPointF(0, 1)}});
        QPainter painter(&image);
        glass.paint(painter, GlassPainter::capsule(shape), palette);
        // Drawing is finished before the image is read. The conversion gives straight alpha, so
        // colour and opacity can be judged separately.
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // Spans x 40 to 160 and y 20 to 60, so (100, 40) is the centre and (100, 66) lies 6 below the
    // lower edge. Moving it means moving the sample points in the tests.
    const QRectF shape{40, 20, 120, 40};
};

TEST_F(GlassPainterTest, TranslucentGlassCastsItsShadowOutsideOnly) {
    const QImage image = paint(true, lightPalette());
    // Below the capsule: a dark, partly transparent shadow.
    const QColor below = image.pixelColor(100, 66);
    EXPECT_GT(below.alpha(), 20);
    EXPECT_LT(below.lightness(), 40);
    // Far away: nothing.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    // Inside: the plain white fill, not darkened by the shadow.
    const QColor inside = image.pixelColor(100, 40);
    // The tolerance of 0.02 is about five steps of an 8-bit alpha channel.
    EXPECT_NEAR(inside.alphaF(), GlassPainter::glassOpacityLight, 0.02);
    EXPECT_GT(inside.lightness(), 250);
}

TEST_F(GlassPainterTest, DarkGlassIsNearBlackAndTranslucent) {
    const QColor inside = paint(true, darkPalette()).pixelColor(100, 40);
    EXPECT_NEAR(inside.alphaF(), GlassPainter::glassOpacityDark, 0.02);
    EXPECT_LT(inside.lightness(), 40);
}

TEST_F(GlassPainterTest, OpaqueGlassPaintsNothingOutsideTheShape) {
    const QImage image = paint(false, lightPalette());
    EXPECT_EQ(image.pixelColor(100, 40).alpha(), 255);
    // The first point is where translucent glass shows its shadow. The last lies inside the
    // bounding rectangle but outside the rounded end: with radius 20 around (60, 40) it is about
    // 27 away, so a fill that ignores the rounding fails.
    for (const QPoint outside :
         {QPoint(100, 66), QPoint(100, 15), QPoint(30, 40), QPoint(41, 21)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y()).toStdString());
        EXPECT_EQ(image.pixelColor(outside).alpha(), 0);
    }
}

}  // namespace
