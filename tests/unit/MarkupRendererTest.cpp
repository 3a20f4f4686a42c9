// Marks drawn into the picture, checked against the pixels they should leave,
// at device pixel ratios 1 and 2.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

#include "models/markup/MarkupDocument.h"
#include "models/markup/MarkupRenderer.h"

namespace {

// The threshold lies a little below pure white, so the faintest traces of smoothed edges do not
// count as ink.
bool isWhitish(QRgb pixel) {
    return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
}

// The default mark colour, 229, 50, 45, passes with room to spare.
bool isReddish(QRgb pixel) {
    return qRed(pixel) > 180 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

// Runs each test at both ratios. Tests speak in logical coordinates, and the helpers turn these
// into picture pixels, the unit that marks, crops and QImage::pixel use. The picture is 200 x 120
// pixels at ratio 1 and 400 x 240 at ratio 2.
class MarkupRendererTest : public ::testing::TestWithParam<qreal> {
protected:
    qreal ratio() const { return GetParam(); }
    // Logical coordinates of the 200 x 120 picture, in its pixels.
    QPointF at(qreal x, qreal y) const { return QPointF(x, y) * ratio(); }
    // Rounds to the nearest pixel: 159.5 gives 160 at ratio 1 and 319 at ratio 2.
    QPoint pixel(qreal x, qreal y) const { return at(x, y).toPoint(); }

    // The size is given in real pixels and the ratio set on top, so a QPainter on this image takes
    // logical coordinates while pixel() does not.
    QImage picture(QColor fill = Qt::white) const {
        QImage image((QSizeF(200, 120) * ratio()).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(fill);
        image.setDevicePixelRatio(ratio());
        return image;
    }
    MarkupDocument documentFor(const QImage& image) const {
        return MarkupDocument(image.size(), ratio());
    }
    // Scales the points itself, so callers must pass logical coordinates and not the result of
    // at().
    MarkupMark markOf(MarkupTool kind, QList<QPointF> logicalPoints, QString text = {},
                      QColor color = QColor(0xE5, 0x32, 0x2D)) const {
        MarkupMark mark;
        mark.kind = kind;
        for (const QPointF& point : logicalPoints) {
            mark.points << point * ratio();
        }
        mark.style = MarkupStyle{color, MarkupStrokeSize::medium};
        mark.text = std::move(text);
        return mark;
    }
};

// Each mark is drawn alone on white, so whatever is not white belongs to it. This ties the
// renderer to boundsOf: ink outside the bounds means the two disagree.
TEST_P(MarkupRendererTest, EveryMarkStaysInsideItsBounds) {
    const MarkupMark marks[] = {
        markOf(MarkupTool::arrow, {{20, 60}, {180, 30}}),
        markOf(MarkupTool::line, {{20, 60}, {180, 90}}),
        markOf(MarkupTool::rectangle, {{40, 30}, {160, 90}}),
        markOf(MarkupTool::ellipse, {{40, 30}, {160, 90}}),
        markOf(MarkupTool::pen, {{20, 20}, {60, 80}, {100, 30}, {140, 90}}),
        markOf(MarkupTool::highlighter, {{20, 50}, {180, 50}}),
        markOf(MarkupTool::text, {{20, 20}}, QStringLiteral("Hello\nWorld")),
        markOf(MarkupTool::step, {{100, 60}}),
    };
    for (const MarkupMark& mark : marks) {
        SCOPED_TRACE(int(mark.kind));
        const QImage image = picture();
        MarkupDocument document = documentFor(image);
        document.add(mark);
        const QImage flat = MarkupRenderer::flatten(image, document);
        // Rounds outwards, so that a pixel covered in part at the edge counts as inside.
        const QRect bounds = document.boundsOf(document.marks().first()).toAlignedRect();
        int inked = 0;
        for (int y = 0; y < flat.height(); ++y) {
            for (int x = 0; x < flat.width(); ++x) {
                if (!isWhitish(flat.pixel(x, y))) {
                    ASSERT_TRUE(bounds.contains(x, y)) << x << "," << y;
                    ++inked;
                }
            }
        }
        // Without this, a mark that draws nothing would pass.
        EXPECT_GT(inked, 0);
    }
}

TEST_P(MarkupRendererTest, ARectangleIsAnOutline) {
    const QImage image = picture();
    MarkupDocument document = documentFor(image);
    // Starts at the bottom right corner, so the points need sorting before the outline is drawn.
    document.add(markOf(MarkupTool::rectangle, {{160, 90}, {40, 30}}));
    const QImage flat = MarkupRenderer::flatten(image, document);
    for (const QPoint& onOutline : {pixel(40, 60), pixel(159.5, 60), pixel(100, 30)}) {
        EXPECT_TRUE(isReddish(flat.pixel(onOutline))) << onOutline.x() << "," << onOutline.y();
    }
    // The left line covers x 38 to 42, so 45 lies just inside the hollow and 30 outside.
    for (const QPoint& off : {pixel(100, 60), pixel(45, 60), pixel(30, 60)}) {
        EXPECT_TRUE(isWhitish(flat.pixel(off))) << off.x() << "," << off.y();
    }
}

TEST_P(MarkupRendererTest, AnArrowHasAShaftAndAHeadUpToItsTip) {
    const QImage image = picture();
    MarkupDocument document = documentFor(image);
    document.add(markOf(MarkupTool::arrow, {{20, 60}, {180, 60}}));
    const QImage flat = MarkupRenderer::flatten(image, document);
    // A 4 px shaft; a head 18 px long and as wide.
    EXPECT_TRUE(isReddish(flat.pixel(pixel(60, 60))));
    // The shaft ends 2 px from its axis, at y 62.
    EXPECT_TRUE(isWhitish(flat.pixel(pixel(60, 64))));
    EXPECT_TRUE(isReddish(flat.pixel(pixel(177, 60))));
    // This point is 12 px behind the tip, where a head widening evenly to 9 px on each side has
    // reached 12 / 18 * 9 = 6 px. So 5 px off the axis is still red, well outside the shaft.
    EXPECT_TRUE(isReddish(flat.pixel(pixel(168, 65))));
    EXPECT_TRUE(isWhitish(flat.pixel(pixel(184, 60))));
}

TEST_P(MarkupRendererTest, AStepBadgeShowsItsNumberInAContrastingColour) {
    struct Case {
        QColor color;
        bool darkNumber;
    };
    const Case cases[] = {{QColor(0xE5, 0x32, 0x2D), false}, {QColor(0xFF, 0xD6, 0x0A), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.name().toStdString());
        // Dark grey is neither whitish nor below the limit for dark, so the background cannot be
        // mistaken for the number.
        const QImage image = picture(Qt::darkGray);
        MarkupDocument document = documentFor(image);
        document.setStepStart(8);
        document.add(markOf(MarkupTool::step, {{100, 60}}, {}, c.color));
        const QImage flat = MarkupRenderer::flatten(image, document);
        // 32 px across: beside the number, inside the badge, is its colour.
        EXPECT_EQ(QColor(flat.pixel(pixel(88, 60))), c.color);
        int numberPixels = 0;
        // Looks at the middle 12 x 16 logical pixels of the badge, where the number stands. Loop
        // limits are scaled because x and y count real pixels.
        for (int y = qRound(52 * ratio()); y < qRound(68 * ratio()); ++y) {
            for (int x = qRound(94 * ratio()); x < qRound(106 * ratio()); ++x) {
                const QRgb p = flat.pixel(x, y);
                numberPixels += c.darkNumber ? qGray(p) < 60 : isWhitish(p);
            }
        }
        // The limit grows with the area: 10 pixels at ratio 1, 40 at ratio 2.
        EXPECT_GT(numberPixels, 10 * ratio() * ratio());
    }
}

TEST_P(MarkupRendererTest, TheHighlighterTintsUnderTheOtherMarksAndKeepsTheTextVisible) {
    QImage image = picture();
    {
        // A black bar standing for a line of text.
        QPainter painter(&image);
        // The painter works in logical coordinates because the image carries its ratio, so the bar
        // covers y 55 to 65 at both ratios.
        painter.fillRect(QRectF(0, 55, 200, 10), Qt::black);
    }
    MarkupDocument document = documentFor(image);
    document.add(markOf(MarkupTool::line, {{150, 0}, {150, 120}}, {}, Qt::blue));
    // Added last, drawn first.
    document.add(
        markOf(MarkupTool::highlighter, {{20, 60}, {180, 60}}, {}, QColor(0xFF, 0xD6, 0x0A)));
    const QImage flat = MarkupRenderer::flatten(image, document);

    // At y 52 the stroke lies on white, above the bar. The full colour has a blue of 10, so a
    // value between 100 and 200 shows a tint that lets the white through.
    const QRgb onWhite = flat.pixel(pixel(100, 52));
    EXPECT_GT(qRed(onWhite), 220);
    EXPECT_LT(qBlue(onWhite), 200);
    EXPECT_GT(qBlue(onWhite), 100);
    // On the bar the tint may lighten the black only a little, so that text stays readable.
    EXPECT_LT(qGray(flat.pixel(pixel(100, 60))), 110);
    // Pure blue where the two cross shows that the line lies on top, although the highlighter was
    // added later.
    EXPECT_EQ(QColor(flat.pixel(pixel(150, 52))), QColor(Qt::blue));
    EXPECT_TRUE(isWhitish(flat.pixel(pixel(100, 40))));
}

TEST_P(MarkupRendererTest, TextIsDrawnInItsColourOnEveryLine) {
    const QImage image = picture();
    MarkupDocument document = documentFor(image);
    const quint64 id =
        document.add(markOf(MarkupTool::text, {{20, 20}}, QStringLiteral("Hello\nWorld")));
    const QImage flat = MarkupRenderer::flatten(image, document);
    const QRect bounds = document.boundsOf(*document.find(id)).toAlignedRect();
    int upper = 0;
    int lower = 0;
    // Counts red pixels above and below the middle of the bounds, which separates the two lines of
    // text. A second line left out would leave the lower count at zero.
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            if (isReddish(flat.pixel(x, y))) {
                (y < bounds.center().y() ? upper : lower)++;
            }
        }
    }
    EXPECT_GT(upper, 20 * ratio() * ratio());
    EXPECT_GT(lower, 20 * ratio() * ratio());
}

TEST_P(MarkupRendererTest, PixelatedBlocksAreTheMeansOfTheirPixels) {
    QImage image = picture();
    // Fine detail: a one-pixel checkerboard of two colours.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An even block averages to about 125, 25, 100, far from both source colours. That is
            // what lets the test demand that no pixel in a block keeps its original value.
            image.setPixel(x, y, (x + y) % 2 ? qRgb(250, 10, 0) : qRgb(0, 40, 200));
        }
    }
    MarkupDocument document = documentFor(image);
    // 101 x 71 logical pixels: the right and bottom blocks are partial. A rectangle
    // added before the region is still drawn over it.
    document.add(markOf(MarkupTool::rectangle, {{60, 40}, {100, 70}}, {}, Qt::white));
    document.add(markOf(MarkupTool::pixelate, {{30, 20}, {131, 91}}));
    const QImage flat = MarkupRenderer::flatten(image, document);
    const QRect region = QRectF(at(30, 20), at(131, 91)).toAlignedRect();
    // The block size is a logical length, so it has to be scaled like the region before walking
    // the grid.
    const int block = qRound(MarkupRenderer::pixelateBlockSize * ratio());

    // On the rectangle's left line: white here means the region was drawn beneath it.
    EXPECT_TRUE(isWhitish(flat.pixel(pixel(60, 55))));
    for (int top = region.top(); top <= region.bottom(); top += block) {
        for (int left = region.left(); left <= region.right(); left += block) {
            // The grid starts at the region's top left corner. Cells at the right and bottom are
            // cut to the region, and their mean covers just the pixels left in them.
            const QRect cell = QRect(left, top, block, block) & region;
            // The rectangle from (60, 40) to (100, 70) plus half its 4 px line on each side. Cells
            // touching it hold white pixels and would fail the comparison.
            if (cell.intersects(QRectF(at(58, 38), at(102, 72)).toAlignedRect())) {
                continue;  // under the rectangle
            }
            qint64 sums[3] = {};
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QRgb original = image.pixel(x, y);
                    sums[0] += qRed(original);
                    sums[1] += qGreen(original);
                    sums[2] += qBlue(original);
                }
            }
            const qint64 count = qint64(cell.width()) * cell.height();
            // One pixel stands for the block, and the loop below checks that the others equal it.
            // The tolerance of 1 leaves the way of rounding open.
            const QRgb mean = flat.pixel(cell.topLeft());
            ASSERT_NEAR(qRed(mean), double(sums[0]) / count, 1) << left << "," << top;
            ASSERT_NEAR(qGreen(mean), double(sums[1]) / count, 1);
            ASSERT_NEAR(qBlue(mean), double(sums[2]) / count, 1);
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    ASSERT_EQ(flat.pixel(x, y), mean) << x << "," << y;
                    ASSERT_NE(flat.pixel(x, y), image.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
    // Just outside, the picture is untouched.
    for (const QPoint& outside :
         {region.topLeft() - QPoint(1, 1), region.bottomRight() + QPoint(1, 1)}) {
        // A QRect's bottomRight is its last pixel inside, so one step further is the first one
        // outside.
        EXPECT_EQ(flat.pixel(outside), image.pixel(outside));
    }
}

TEST_P(MarkupRendererTest, PixelatedCoversOnlyTheRegionInsideThePicture) {
    const QImage image = picture();
    const QImage blocks =
        MarkupRenderer::pixelated(image, QRect(pixel(190, 100), pixel(260, 200)), 7);
    // A QRect made from two corners includes both, which makes it one pixel too large each way: 11
    // x 21 less 1 gives the 10 x 20 inside the picture at ratio 1.
    EXPECT_EQ(blocks.size(), QRect(pixel(190, 100), pixel(200, 120)).size() - QSize(1, 1));
    EXPECT_EQ(blocks.devicePixelRatio(), 1);
    // A region wholly outside the picture gives a null image, which callers can test for.
    EXPECT_TRUE(
        MarkupRenderer::pixelated(image, QRect(pixel(250, 10), pixel(260, 20)), 7).isNull());
}

TEST_P(MarkupRendererTest, CroppingKeepsThePartChosenAndTheRatio) {
    const QImage image = picture();
    MarkupDocument document = documentFor(image);
    document.add(markOf(MarkupTool::rectangle, {{10, 10}, {30, 30}}));
    document.setCrop(QRect(pixel(10, 10), (QSizeF(50, 40) * ratio()).toSize()));
    const QImage flat = MarkupRenderer::flatten(image, document);
    EXPECT_EQ(flat.size(), (QSizeF(50, 40) * ratio()).toSize());
    EXPECT_EQ(flat.devicePixelRatio(), ratio());
    // The crop moves the origin to (10, 10), so the rectangle's left line is now at x 0. Point
    // (10, 10) was (20, 20), in its hollow middle.
    EXPECT_TRUE(isReddish(flat.pixel(pixel(0, 10))));
    EXPECT_TRUE(isWhitish(flat.pixel(pixel(10, 10))));
    // Flattening works on a copy: the source keeps its full size.
    EXPECT_EQ(image.size(), (QSizeF(200, 120) * ratio()).toSize());
}

// RGB32 is kept as it is, while RGB888 comes back as premultiplied ARGB32. Neither document has
// marks, so the format alone is at stake.
TEST_P(MarkupRendererTest, FlatteningKeepsAnOpaquePictureOpaque) {
    QImage opaque = picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(MarkupRenderer::flatten(opaque, documentFor(opaque)).format(), QImage::Format_RGB32);
    const QImage other = picture().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(MarkupRenderer::flatten(other, documentFor(other)).format(),
              QImage::Format_ARGB32_Premultiplied);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, MarkupRendererTest, ::testing::Values(1.0, 2.0),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // ratio is printed as a whole number: 2.0 becomes "ratio2". Ratios
                             // such as 1.25 and 1.5 would both become "ratio1" and clash.
                             return "ratio" + std::to_string(int(param.param));
                         });

}  // namespace
