// The marks of a picture: ids, step numbers, the crop, hit-testing and bounds.
#include <gtest/gtest.h>

#include "models/markup/MarkupDocument.h"

namespace {

// Sets no id, because add() assigns one and returns it. Points are in pixels of the picture, not
// logical ones.
MarkupMark markOf(MarkupTool kind, QList<QPointF> points, QString text = {}) {
    MarkupMark mark;
    mark.kind = kind;
    mark.points = std::move(points);
    mark.style = MarkupStyle::defaultStyle();
    mark.text = std::move(text);
    return mark;
}

// Ids count up from 1 in the order of adding and are the handle for find, replace and remove.
TEST(MarkupDocumentTest, MarksAreFoundReplacedAndRemovedByTheirIds) {
    MarkupDocument document(QSize(200, 100));
    EXPECT_EQ(document.add(markOf(MarkupTool::line, {{0, 0}, {10, 10}})), 1u);
    EXPECT_EQ(document.add(markOf(MarkupTool::pen, {{5, 5}})), 2u);
    EXPECT_EQ(document.add(markOf(MarkupTool::step, {{50, 50}})), 3u);

    ASSERT_NE(document.find(2), nullptr);
    EXPECT_EQ(document.find(2)->kind, MarkupTool::pen);
    EXPECT_EQ(document.find(4), nullptr);

    // The moved copy keeps its id, which is how replace finds the mark to overwrite. It also keeps
    // its place in the list, and with it its place in the drawing order.
    MarkupMark moved = document.find(1)->translated({3, 4});
    EXPECT_TRUE(document.replace(moved));
    EXPECT_EQ(*document.find(1), moved);
    EXPECT_EQ(document.marks().first(), moved);
    MarkupMark stranger = moved;
    // Replacing never inserts: an id the document does not hold is refused.
    stranger.id = 9;
    EXPECT_FALSE(document.replace(stranger));

    EXPECT_TRUE(document.remove(2));
    EXPECT_FALSE(document.remove(2));
    EXPECT_EQ(document.find(2), nullptr);
    // Ids are never given twice, even after a removal.
    EXPECT_EQ(document.add(markOf(MarkupTool::arrow, {{1, 1}, {2, 2}})), 4u);
    QList<quint64> ids;
    for (const MarkupMark& mark : document.marks()) {
        ids << mark.id;
    }
    // The gap left by 2 stays, and the remaining marks keep their order.
    EXPECT_EQ(ids, (QList<quint64>{1, 3, 4}));
}

// A step's number follows from its place among the steps, counted from the start number; other
// marks in between do not count. Marks that are no step and unknown ids give 0.
TEST(MarkupDocumentTest, StepsAreNumberedInOrderFromTheStart) {
    MarkupDocument document(QSize(200, 100));
    EXPECT_EQ(document.nextStepNumber(), 1);
    const quint64 first = document.add(markOf(MarkupTool::step, {{10, 10}}));
    const quint64 arrow = document.add(markOf(MarkupTool::arrow, {{0, 0}, {5, 5}}));
    const quint64 second = document.add(markOf(MarkupTool::step, {{20, 10}}));
    const quint64 third = document.add(markOf(MarkupTool::step, {{30, 10}}));
    EXPECT_EQ(document.stepNumber(first), 1);
    EXPECT_EQ(document.stepNumber(second), 2);
    EXPECT_EQ(document.stepNumber(third), 3);
    EXPECT_EQ(document.stepNumber(arrow), 0);
    EXPECT_EQ(document.stepNumber(99), 0);
    EXPECT_EQ(document.nextStepNumber(), 4);

    // Removing a step closes the gap: the third moves from 3 to 2, and the next one would be 3.
    document.remove(second);
    EXPECT_EQ(document.stepNumber(third), 2);
    EXPECT_EQ(document.nextStepNumber(), 3);

    // Moving the start shifts existing steps too: two steps from 5 are 5 and 6, so the next is 7.
    document.setStepStart(5);
    EXPECT_EQ(document.stepNumber(first), 5);
    EXPECT_EQ(document.stepNumber(third), 6);
    EXPECT_EQ(document.nextStepNumber(), 7);

    // The start is clamped to 0 to 9999 instead of being refused.
    for (const auto& [asked, kept] : {std::pair{-3, 0}, {0, 0}, {9999, 9999}, {20000, 9999}}) {
        document.setStepStart(asked);
        EXPECT_EQ(document.stepStart(), kept) << asked;
    }
}

TEST(MarkupDocumentTest, TheCropIsClippedToThePicture) {
    struct Case {
        std::optional<QRect> asked;
        std::optional<QRect> kept;
    };
    // The crop kept is the overlap with the picture. In the second case x runs from 150 to 250 and
    // y from -10 to 40, of which 200 x 100 pixels leave 50 x 40 at (150, 0). No overlap or an
    // empty rectangle means no crop.
    const Case cases[] = {
        {QRect(10, 20, 50, 30), QRect(10, 20, 50, 30)},
        {QRect(150, -10, 100, 50), QRect(150, 0, 50, 40)},
        {QRect(-50, -50, 400, 400), QRect(0, 0, 200, 100)},
        {QRect(250, 10, 20, 20), std::nullopt},
        {QRect(10, 10, 0, 20), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        MarkupDocument document(QSize(200, 100));
        // Starts from a valid crop, so that a result of no crop shows the old one was cleared
        // rather than the new one ignored.
        document.setCrop(QRect(1, 1, 5, 5));
        document.setCrop(c.asked);
        EXPECT_EQ(document.crop(), c.kept);
        EXPECT_EQ(document.outputRect(), c.kept.value_or(QRect(0, 0, 200, 100)));
    }
}

TEST(MarkupDocumentTest, MarkAtFindsTheStrokeWithinToleranceAndMissesBeyond) {
    // Medium strokes: lines 4 px wide, so 2 px each side, plus 3 px of tolerance.
    const qreal tolerance = 3;
    struct Case {
        MarkupMark mark;
        QPointF hit;
        QPointF miss;
    };
    // Hits lie just within the reach and most misses just beyond it. The line at y 50 reaches 2 +
    // 3 = 5 px, so 54.5 hits and 55.5 misses. The arrow is probed at its tail, where the shaft's
    // width decides, not the head's. The pixelated region ends at 80 + 3 = 83, and the badge
    // reaches 16 + 3 = 19 px from its centre.
    const Case cases[] = {
        {markOf(MarkupTool::line, {{20, 50}, {180, 50}}), {100, 54.5}, {100, 55.5}},
        {markOf(MarkupTool::arrow, {{20, 50}, {180, 50}}), {20, 45.5}, {20, 44.5}},
        {markOf(MarkupTool::pen, {{20, 20}, {100, 20}, {100, 80}}), {104.5, 60}, {105.5, 60}},
        {markOf(MarkupTool::rectangle, {{40, 20}, {160, 80}}), {35.5, 50}, {34.5, 50}},
        // Inside an outline is not on it.
        {markOf(MarkupTool::rectangle, {{40, 20}, {160, 80}}), {44.5, 50}, {100, 50}},
        {markOf(MarkupTool::ellipse, {{40, 20}, {160, 80}}), {100, 84.5}, {100, 50}},
        {markOf(MarkupTool::ellipse, {{40, 20}, {160, 80}}), {100, 15.5}, {100, 14.5}},
        // A pixelated region is its whole inside.
        {markOf(MarkupTool::pixelate, {{40, 20}, {160, 80}}), {100, 50}, {100, 84}},
        // A badge of 32 px.
        {markOf(MarkupTool::step, {{100, 50}}), {100, 68.5}, {100, 69.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mark.kind));
        // A fresh document for each case, so that no earlier mark can catch the point.
        MarkupDocument document(QSize(200, 100));
        const quint64 id = document.add(c.mark);
        EXPECT_EQ(document.markAt(c.hit, tolerance), id);
        EXPECT_EQ(document.markAt(c.miss, tolerance), std::nullopt);
    }
}

TEST(MarkupDocumentTest, MarkAtFindsTextInsideItsBoundsAndScalesWithThePixelRatio) {
    MarkupDocument document(QSize(400, 200), 2);
    const quint64 id = document.add(markOf(MarkupTool::text, {{20, 20}}, QStringLiteral("Hi")));
    const QRectF bounds = document.boundsOf(*document.find(id));
    // With no tolerance the centre still hits: text is found anywhere in its bounds, not just on
    // its glyphs.
    EXPECT_EQ(document.markAt(bounds.center(), 0), id);
    EXPECT_EQ(document.markAt(bounds.bottomRight() + QPointF(5, 5), 2), std::nullopt);

    // At ratio 2 a medium line is 8 px wide.
    const quint64 line = document.add(markOf(MarkupTool::line, {{20, 150}, {300, 150}}));
    // The reach is 4 + 2 = 6 px. The tolerance is taken in picture pixels and not multiplied by
    // the ratio, otherwise 6.5 px away would still hit.
    EXPECT_EQ(document.markAt({100, 155.5}, 2), line);
    EXPECT_EQ(document.markAt({100, 156.5}, 2), std::nullopt);
}

TEST(MarkupDocumentTest, MarkAtPicksTheTopmostAsDrawn) {
    MarkupDocument document(QSize(200, 100));
    const quint64 rectangle = document.add(markOf(MarkupTool::rectangle, {{40, 20}, {160, 80}}));
    const quint64 line = document.add(markOf(MarkupTool::line, {{0, 50}, {200, 50}}));
    // Added last, but a highlighter is drawn under the other marks.
    document.add(markOf(MarkupTool::highlighter, {{40, 0}, {40, 100}}));
    // All three marks pass through (40, 50). At (40, 30) the line is 20 px away, which leaves the
    // rectangle above the highlighter.
    EXPECT_EQ(document.markAt({40, 50}, 2), line);
    EXPECT_EQ(document.markAt({40, 30}, 2), rectangle);
    document.remove(line);
    EXPECT_EQ(document.markAt({40, 50}, 2), rectangle);
}

TEST(MarkupDocumentTest, BoundsHoldTheStrokeTheHeadTheTextAndTheBadge) {
    // Nothing is added to this document: boundsOf works on the mark it is given, and the document
    // supplies the ratio.
    MarkupDocument document(QSize(400, 240), 2);
    // At ratio 2, medium: 8 px lines, an arrow head of 36 x 36 px, a 64 px badge.
    const auto boundsOf = [&](MarkupMark mark) { return document.boundsOf(mark); };
    // The corners come in reverse order and must be sorted first. Half a line, 4 px, goes on each
    // side: 40 - 4 = 36 and 120 + 8 = 128 wide. The upper limit keeps the bounds from growing
    // loose.
    const QRectF rectangle = boundsOf(markOf(MarkupTool::rectangle, {{160, 80}, {40, 20}}));
    EXPECT_TRUE(rectangle.contains(QRectF(36, 16, 128, 68)));
    EXPECT_LT(rectangle.width(), 128 + 4);

    const QRectF arrow = boundsOf(markOf(MarkupTool::arrow, {{20, 100}, {300, 100}}));
    EXPECT_LE(arrow.top(), 100 - 18);
    EXPECT_GE(arrow.bottom(), 100 + 18);
    // The tip ends at the second point, so the bounds may not add half the 8 px line beyond it.
    EXPECT_LE(arrow.right(), 302);

    const QRectF step = boundsOf(markOf(MarkupTool::step, {{100, 100}}));
    EXPECT_TRUE(step.contains(QRectF(68, 68, 64, 64)));
    EXPECT_LT(step.width(), 64 + 4);

    const QRectF oneLine = boundsOf(markOf(MarkupTool::text, {{10, 10}}, QStringLiteral("Wide")));
    const QRectF twoLines =
        boundsOf(markOf(MarkupTool::text, {{10, 10}}, QStringLiteral("Wide\nWider still")));
    EXPECT_LE(oneLine.topLeft().x(), 10);
    EXPECT_GT(oneLine.height(), 48);
    // The second line has to add nearly its own height: with one line at 60 px, two need more than
    // 104. The longer line sets the width.
    EXPECT_GT(twoLines.height(), 1.8 * oneLine.height() - 4);
    EXPECT_GT(twoLines.width(), oneLine.width());
    // Empty text still has room for the caret.
    EXPECT_GT(boundsOf(markOf(MarkupTool::text, {{10, 10}})).height(), 48);
}

}  // namespace
