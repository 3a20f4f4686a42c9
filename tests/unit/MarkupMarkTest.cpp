// Moving marks and resizing them by a handle of their bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "models/markup/MarkupMark.h"

namespace {

MarkupMark markOf(MarkupTool kind, QList<QPointF> points) {
    MarkupMark mark;
    mark.kind = kind;
    mark.points = std::move(points);
    mark.style = MarkupStyle::defaultStyle();
    return mark;
}

TEST(MarkupMarkTest, TranslatedMovesEveryPoint) {
    const MarkupMark pen = markOf(MarkupTool::pen, {{1, 2}, {3, 4}, {5, 7}});
    EXPECT_EQ(pen.translated({10, -2}).points, (QList<QPointF>{{11, 0}, {13, 2}, {15, 5}}));
}

// Each point keeps its relative place: here x becomes 20 + 2 * (x - 10) and y becomes (y - 10) /
// 2, so (60, 35) lands on (120, 12.5). Text and steps have a single point, so they move while
// their style, and with it their size, stays the same. The arrow's points keep their order, which
// preserves its direction.
TEST(MarkupMarkTest, MappingScalesShapesButOnlyMovesTextAndSteps) {
    const QRectF from(10, 10, 100, 50);
    const QRectF to(20, 0, 200, 25);
    struct Case {
        MarkupTool kind;
        QList<QPointF> points;
        QList<QPointF> mapped;
    };
    const Case cases[] = {
        {MarkupTool::rectangle, {{10, 10}, {110, 60}}, {{20, 0}, {220, 25}}},
        {MarkupTool::pen, {{10, 10}, {60, 35}, {110, 60}}, {{20, 0}, {120, 12.5}, {220, 25}}},
        {MarkupTool::arrow, {{110, 10}, {10, 60}}, {{220, 0}, {20, 25}}},
        {MarkupTool::text, {{60, 35}}, {{120, 12.5}}},
        {MarkupTool::step, {{110, 60}}, {{220, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        MarkupMark mark = markOf(c.kind, c.points);
        mark.text = QStringLiteral("kept");
        const MarkupMark mapped = mark.mappedBetween(from, to);
        EXPECT_EQ(mapped.points, c.mapped);
        EXPECT_EQ(mapped.text, mark.text);
        EXPECT_EQ(mapped.style, mark.style);
    }
}

// A horizontal line has bounds of height 0, where scaling by the ratio of heights would divide by
// zero. That axis just moves, from 20 to 30, while x is still scaled by 100 / 50: 60 becomes 110.
TEST(MarkupMarkTest, MappingFromAFlatRectangleStaysFinite) {
    const MarkupMark line = markOf(MarkupTool::line, {{10, 20}, {60, 20}});
    const MarkupMark mapped = line.mappedBetween(QRectF(10, 20, 50, 0), QRectF(10, 30, 100, 0));
    ASSERT_EQ(mapped.points.size(), 2);
    for (const QPointF& point : mapped.points) {
        EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y()));
    }
    EXPECT_EQ(mapped.points, (QList<QPointF>{{10, 30}, {110, 30}}));
}

}  // namespace
