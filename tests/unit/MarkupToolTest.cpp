// Which key chooses each markup tool, how it is named and stored.
#include <gtest/gtest.h>

#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"

namespace {

// One row per tool ties its five properties together, so a new tool needs a row here. Select,
// pixelate and crop have no style. The settings name is checked apart from the title, although the
// two differ just in their first letter's case, because changing a title must not change what is
// stored.
TEST(MarkupToolTest, EveryToolHasItsKeyTitleAndSettingsName) {
    struct Case {
        int key;
        MarkupTool tool;
        const char* keyText;
        const char* title;
        const char* settingsName;
        bool hasStyle;
    };
    const Case cases[] = {
        {Qt::Key_V, MarkupTool::select, "V", "Select", "select", false},
        {Qt::Key_A, MarkupTool::arrow, "A", "Arrow", "arrow", true},
        {Qt::Key_L, MarkupTool::line, "L", "Line", "line", true},
        {Qt::Key_R, MarkupTool::rectangle, "R", "Rectangle", "rectangle", true},
        {Qt::Key_E, MarkupTool::ellipse, "E", "Ellipse", "ellipse", true},
        {Qt::Key_P, MarkupTool::pen, "P", "Pen", "pen", true},
        {Qt::Key_H, MarkupTool::highlighter, "H", "Highlighter", "highlighter", true},
        {Qt::Key_T, MarkupTool::text, "T", "Text", "text", true},
        {Qt::Key_N, MarkupTool::step, "N", "Step", "step", true},
        {Qt::Key_X, MarkupTool::pixelate, "X", "Pixelate", "pixelate", false},
        {Qt::Key_C, MarkupTool::crop, "C", "Crop", "crop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(markupToolForKey(c.key), c.tool);
        EXPECT_EQ(markupToolKeyText(c.tool), QString::fromLatin1(c.keyText));
        EXPECT_EQ(markupToolTitle(c.tool), QString::fromLatin1(c.title));
        EXPECT_EQ(markupToolSettingsName(c.tool), QString::fromLatin1(c.settingsName));
        EXPECT_EQ(markupToolHasStyle(c.tool), c.hasStyle);
    }
}

TEST(MarkupToolTest, OtherKeysChooseNoTool) {
    // The casts give the list a single type, since key enumerators and a plain 0 would not mix.
    for (const int key : {int(Qt::Key_B), int(Qt::Key_Z), int(Qt::Key_Escape), int(Qt::Key_1), 0}) {
        EXPECT_EQ(markupToolForKey(key), std::nullopt) << key;
    }
}

TEST(MarkupStyleTest, MarksStartRedAndMediumAndTheSizesGrow) {
    const QList<QColor> palette = MarkupStyle::paletteColors();
    // Stops the test on a wrong size, as first() needs a list that is not empty.
    ASSERT_EQ(palette.size(), 8);
    EXPECT_EQ(palette.first(), QColor(0xE5, 0x32, 0x2D));
    EXPECT_TRUE(palette.contains(QColor(Qt::black)));
    EXPECT_TRUE(palette.contains(QColor(Qt::white)));
    EXPECT_EQ(MarkupStyle::defaultStyle(),
              (MarkupStyle{palette.first(), MarkupStrokeSize::medium}));

    using Width = qreal (*)(MarkupStrokeSize);
    // The four measures share one signature, so a single loop can check that each grows strictly
    // from small to large.
    const Width widths[] = {MarkupStyle::lineWidth, MarkupStyle::fontPixelSize,
                            MarkupStyle::stepDiameter, MarkupStyle::highlighterWidth};
    for (const Width width : widths) {
        EXPECT_LT(width(MarkupStrokeSize::small), width(MarkupStrokeSize::medium));
        EXPECT_LT(width(MarkupStrokeSize::medium), width(MarkupStrokeSize::large));
    }
    // The document and renderer tests build on this width: 2 px on each side of a line, doubled at
    // ratio 2. Changing it means recalculating their points.
    EXPECT_EQ(MarkupStyle::lineWidth(MarkupStrokeSize::medium), 4);
}

}  // namespace
