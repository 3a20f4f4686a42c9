// Labels on the glass must stay readable whatever window lies behind it when
// the compositor does not blur: the glass is drawn over a white window and
// over a dark, busy one, and the label colour is measured against every
// pixel of the glass (WCAG contrast ratio, at least 4.5:1).
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "support/ThemePalettes.h"
#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"

namespace {

using testing_palettes::darkPalette;
using testing_palettes::lightPalette;

constexpr qreal minimumContrast = 4.5;
const QSize fixtureSize{420, 120};
// The toolbar's capsule, with room around it for its shadow.
const QRectF capsuleRect{23, 34, 374, 52};

QImage whiteFixture() {
    QImage image(fixtureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// A dark window full of detail: stripes of near-black and deep colours with
// noise on top, the same every run.
QImage darkBusyFixture() {
    QImage image(fixtureSize, QImage::Format_ARGB32_Premultiplied);
    const QColor stripes[] = {QColor(0, 0, 0), QColor(40, 0, 90), QColor(0, 0, 0),
                              QColor(90, 20, 0), QColor(10, 40, 30)};
    QRandomGenerator noise(12);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor base = stripes[((x + y) / 6) % 5];
            const int grain = noise.bounded(0, 40);
            image.setPixelColor(
                x, y,
                QColor(std::min(255, base.red() + grain), std::min(255, base.green() + grain),
                       std::min(255, base.blue() + grain)));
        }
    }
    return image;
}

qreal channel(qreal value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& colour) {
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

qreal contrast(const QColor& a, const QColor& b) {
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// The lowest contrast between the label colour and the glass anywhere inside
// the capsule, away from its light edge.
qreal lowestLabelContrast(const QImage& fixture, bool translucent, const QPalette& palette) {
    QImage image = fixture;
    {
        QPainter painter(&image);
        GlassPainter glass(translucent, GlassPainter::floatingBarShadows());
        glass.paint(painter, GlassPainter::capsule(capsuleRect), palette);
    }
    const QColor label = Palette::text(Palette::TextLevel::primary, palette);
    const QRectF inner = capsuleRect.adjusted(30, 6, -30, -6);
    qreal lowest = 21;
    for (int y = int(inner.top()); y < int(inner.bottom()); ++y) {
        for (int x = int(inner.left()); x < int(inner.right()); ++x) {
            const QColor glass = image.pixelColor(x, y);
            lowest = std::min(lowest, contrast(over(label, glass), glass));
        }
    }
    return lowest;
}

TEST(GlassContrastTest, LabelsStayReadableOverWhiteAndOverDarkBusyWindows) {
    struct Case {
        const char* name;
        QImage fixture;
        bool translucent;
        QPalette palette;
    };
    const Case cases[] = {
        {"light theme over white", whiteFixture(), true, lightPalette()},
        {"light theme over dark busy", darkBusyFixture(), true, lightPalette()},
        {"dark theme over white", whiteFixture(), true, darkPalette()},
        {"dark theme over dark busy", darkBusyFixture(), true, darkPalette()},
        {"opaque light glass", darkBusyFixture(), false, lightPalette()},
        {"opaque dark glass", whiteFixture(), false, darkPalette()},
    };
    for (const Case& c : cases) {
        EXPECT_GE(lowestLabelContrast(c.fixture, c.translucent, c.palette), minimumContrast)
            << c.name;
    }
}

TEST(GlassContrastTest, TheFixturesAreTheHardCasesForEachTheme) {
    // Dark labels suffer most over a dark window, light labels over a white
    // one: the other way round the glass must do better still.
    EXPECT_GT(lowestLabelContrast(whiteFixture(), true, lightPalette()),
              lowestLabelContrast(darkBusyFixture(), true, lightPalette()));
    EXPECT_GT(lowestLabelContrast(darkBusyFixture(), true, darkPalette()),
              lowestLabelContrast(whiteFixture(), true, darkPalette()));
}

}  // namespace
