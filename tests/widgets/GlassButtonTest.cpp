/*
 * Builds the shared widgets directly, with no window or layout around them, and checks their size
 * hints, the colours they paint, one click and the stops of a gradient. Expected sizes are worked
 * out from each widget's own font metrics, so they do not depend on which font the machine
 * resolves. Colours are read from an off-screen rendering, and a button is resized to its hint
 * before that. The gradient test inspects the returned stops and paints nothing.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/MouseClicks.h"
#include "views/common/GlassButton.h"
#include "views/common/SoftRadialGradient.h"
#include "views/common/TextBlock.h"
#include "views/common/Typography.h"

namespace {

QImage pixels(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves unpainted pixels at alpha 0, which the
    // glass check on alpha depends on.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(GlassButtonTest, SizeHoldsTitleSymbolPaddingAndBezel) {
    GlassButton plain(QStringLiteral("Check again"), GlassButton::Style::glass);
    plain.setFont(Typography::systemFont(12));
    const QFontMetrics metrics(plain.font());
    const int textWidth = metrics.horizontalAdvance(plain.text());
    const QMargins bezel = GlassButton::bezelInsets;
    EXPECT_EQ(plain.sizeHint(), QSize(textWidth + bezel.left() + bezel.right(),
                                      metrics.height() + bezel.top() + bezel.bottom()));

    plain.setSymbol(QStringLiteral("arrow.clockwise"));
    plain.setPadding(QMargins(12, 4, 12, 4));
    // The padding gives 24 (12 left, 12 right); the other 12 and symbolSpacing come from the
    // symbol. The height grows only by the padding's 4 + 4, so the symbol must not make the button
    // taller.
    EXPECT_EQ(plain.sizeHint().width(),
              textWidth + 12 + GlassButton::symbolSpacing + 24 + bezel.left() + bezel.right());
    EXPECT_EQ(plain.sizeHint().height(), metrics.height() + 8 + bezel.top() + bezel.bottom());
}

TEST(GlassButtonTest, ProminentIsFilledWithItsTintAndGlassIsNot) {
    GlassButton prominent(QStringLiteral("Grant Access"), GlassButton::Style::prominent,
                          Palette::Colour::red);
    prominent.resize(prominent.sizeHint());
    const QColor red = Palette::colour(Palette::Colour::red, prominent.palette());
    // Left of the title, inside the capsule: the tint itself.
    const QColor fill = pixels(prominent).pixelColor(8, prominent.height() / 2);
    EXPECT_NEAR(fill.red(), red.red(), 6);
    EXPECT_NEAR(fill.green(), red.green(), 6);
    EXPECT_NEAR(fill.blue(), red.blue(), 6);

    GlassButton glass(QStringLiteral("Choose Folder"), GlassButton::Style::glass,
                      Palette::Colour::red);
    glass.resize(glass.sizeHint());
    const QColor wash = pixels(glass).pixelColor(8, glass.height() / 2);
    EXPECT_LT(wash.alpha(), 255) << "glass lets the window show through";
    EXPECT_GT(wash.alpha(), 0);
}

TEST(GlassButtonTest, AClickInsideEmitsClicked) {
    GlassButton button(QStringLiteral("Grant Access"), GlassButton::Style::prominent);
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    MouseClicks::click(&button, button.rect().center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(TextBlockTest, LinesStackWithTheirExtraSpacingAtTheWidestLine) {
    TextBlock block(QStringLiteral("A short line\nand a somewhat longer second line"),
                    Palette::TextLevel::secondary, 3);
    block.setFont(Typography::systemFont(14));
    const QFontMetrics metrics(block.font());
    // The width is the longer line's advance plus one pixel. The extra spacing counts once,
    // between the two lines: with a line height of 17 the hint would be 2 * 17 + 3 = 37.
    EXPECT_EQ(
        block.sizeHint(),
        QSize(metrics.horizontalAdvance(QStringLiteral("and a somewhat longer second line")) + 1,
              2 * metrics.height() + 3));

    TextBlock single(QStringLiteral("One line"), Palette::TextLevel::tertiary, 3);
    EXPECT_EQ(single.sizeHint().height(), single.fontMetrics().height()) << "no spacing below";
}

struct GradientCase {
    qreal endRadius;
    qreal blurRadius;
};

TEST(SoftRadialGradientTest, FadesFromTheCentreToClearWithoutRisingAgain) {
    const GradientCase cases[] = {{110, 30}, {70, 8}, {50, 0}};
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.blurRadius);
        const QRadialGradient gradient = SoftRadialGradient::make(
            QPointF(0, 0), QColor::fromRgbF(0, 0, 1, 0.2), c.endRadius, c.blurRadius);
        EXPECT_EQ(gradient.radius(), SoftRadialGradient::reach(c.endRadius, c.blurRadius));
        const QGradientStops stops = gradient.stops();
        // The checks below read the first and last stop, so too short a list has to end the test
        // here.
        ASSERT_GE(stops.size(), 2);
        EXPECT_EQ(stops.first().first, 0);
        EXPECT_NEAR(stops.first().second.alphaF(), 0.2, 0.002);
        EXPECT_EQ(stops.last().first, 1);
        EXPECT_EQ(stops.last().second.alpha(), 0);
        for (int i = 1; i < stops.size(); ++i) {
            EXPECT_GT(stops[i].first, stops[i - 1].first);
            EXPECT_LE(stops[i].second.alphaF(), stops[i - 1].second.alphaF() + 1e-3);
            // rgb() ignores alpha, so a faded blue still compares equal. An end stop of
            // Qt::transparent, which is black at alpha 0, would fail.
            EXPECT_EQ(stops[i].second.rgb(), QColor(Qt::blue).rgb()) << "one colour throughout";
        }
    }
}

}  // namespace
