// The markup canvas: what the mouse makes with each tool, in the picture's
// own pixels at a zoom that is not 100 %, and where the picture lies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "models/markup/MarkupHistory.h"
#include "support/MarkupPointer.h"
#include "views/markup/MarkupCanvas.h"
#include "views/markup/MarkupViewport.h"

namespace {

const QSize pictureSize(1600, 1000);

QImage whitePicture() {
    QImage picture(pictureSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// Joins a canvas to the history it commits to, so that a test can act with the mouse and read the
// result from the document. The history is declared first because the canvas is constructed with
// it; members are built in declaration order and destroyed in reverse, so the history also
// outlives the canvas.
class MarkupCanvasTest : public ::testing::Test {
protected:
    MarkupCanvasTest() : history(MarkupDocument(pictureSize)), canvas(whitePicture(), history) {
        // Half the picture's size: the picture is fitted at 50 %.
        canvas.resize(800, 500);
        canvas.show();
    }

    const MarkupDocument& document() const { return history.current(); }

    // Takes its path in picture pixels, the unit in which marks are stored, so expected points can
    // be written without converting by the zoom.
    void drag(const QList<QPointF>& path, Qt::KeyboardModifiers modifiers = {}) {
        MarkupPointer::drag(canvas, path, modifiers);
    }

    // A path of one point presses and releases in the same place.
    void click(QPointF picturePoint) { drag({picturePoint}); }

    MarkupHistory history;
    MarkupCanvas canvas;
};

TEST_F(MarkupCanvasTest, DrawingAnArrowCommitsOneMarkWithItsEndsInPicturePixels) {
    ASSERT_DOUBLE_EQ(canvas.zoom(), 0.5);
    canvas.setTool(MarkupTool::arrow);

    drag({{400, 300}, {600, 500}, {1000, 700}});

    ASSERT_EQ(document().marks().size(), 1);
    const MarkupMark& arrow = document().marks().first();
    EXPECT_EQ(arrow.kind, MarkupTool::arrow);
    // Only the ends of the path remain; the middle point (600, 500) is passed over, unlike with
    // the pen.
    EXPECT_EQ(arrow.points, (QList<QPointF>{{400, 300}, {1000, 700}}));
    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(document().marks().isEmpty());
}

TEST_F(MarkupCanvasTest, APenStrokeKeepsMovesOfAPixelOrMoreOnly) {
    canvas.setTool(MarkupTool::pen);

    // At 50 % a canvas pixel is two picture pixels: the 0.6 and 1.2 picture
    // pixel moves stay under a canvas pixel.
    drag({{100, 100}, {100.6, 100}, {101.2, 100}, {110, 100}, {120, 104}});

    ASSERT_EQ(document().marks().size(), 1);
    // The step to (110, 100) is 10 picture pixels, 5 on the canvas, and the one to (120, 104)
    // about 10.8, or 5.4 on the canvas, so both are kept.
    EXPECT_EQ(document().marks().first().points,
              (QList<QPointF>{{100, 100}, {110, 100}, {120, 104}}));
}

TEST_F(MarkupCanvasTest, ShiftTurnsLinesToEighthsAndBoxesToSquares) {
    struct Case {
        MarkupTool tool;
        QPointF pointer;
        QPointF expectedEnd;
    };
    // Each drag starts at (400, 400). Lines are projected onto the nearest eighth of a turn: (600,
    // 580) becomes (590, 590), since (600 + 580) / 2 = 590. Boxes take the longer side and keep
    // each direction: (-200, 300) becomes (-300, 300), which ends at (100, 700).
    const Case cases[] = {
        {MarkupTool::arrow, {1000, 460}, {1000, 400}},
        {MarkupTool::line, {440, 900}, {400, 900}},
        {MarkupTool::line, {1000, 980}, {990, 990}},
        {MarkupTool::rectangle, {1000, 700}, {1000, 1000}},
        {MarkupTool::ellipse, {200, 700}, {100, 700}},
    };
    for (const Case& c : cases) {
        // An empty document replaces the previous case's mark, so that first() below is the one
        // just drawn.
        history.commit(MarkupDocument(pictureSize));
        canvas.setTool(c.tool);

        drag({{400, 400}, c.pointer}, Qt::ShiftModifier);

        ASSERT_EQ(document().marks().size(), 1) << markupToolTitle(c.tool).toStdString();
        const QPointF end = document().marks().first().points.at(1);
        EXPECT_NEAR(end.x(), c.expectedEnd.x(), 0.01) << markupToolTitle(c.tool).toStdString();
        EXPECT_NEAR(end.y(), c.expectedEnd.y(), 0.01) << markupToolTitle(c.tool).toStdString();
    }
}

TEST_F(MarkupCanvasTest, AClickWithoutADragMakesNoShape) {
    canvas.setTool(MarkupTool::rectangle);
    click({500, 500});
    EXPECT_TRUE(document().marks().isEmpty());
    // Nothing may be committed at all: an unchanged document in the history would give the user an
    // undo step without effect.
    EXPECT_FALSE(history.canUndo());
}

TEST_F(MarkupCanvasTest, StepsAreNumberedInOrderAndRenumberedWhenOneGoes) {
    canvas.setTool(MarkupTool::step);
    click({200, 200});
    click({600, 200});
    click({1000, 200});
    ASSERT_EQ(document().marks().size(), 3);
    QList<int> numbers;
    for (const MarkupMark& mark : document().marks()) {
        // The number is asked of the document by the mark's id. It follows from the steps present,
        // which is why removing the second one turns the third into 2.
        numbers.append(document().stepNumber(mark.id));
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));

    canvas.setTool(MarkupTool::select);
    click({600, 200});
    ASSERT_TRUE(canvas.removeSelection());

    ASSERT_EQ(document().marks().size(), 2);
    EXPECT_EQ(document().stepNumber(document().marks().at(0).id), 1);
    EXPECT_EQ(document().stepNumber(document().marks().at(1).id), 2);
}

TEST_F(MarkupCanvasTest, SelectingMovesAndResizesAMarkInOneCommitEach) {
    MarkupDocument start(pictureSize);
    const quint64 id = start.add(MarkupMark{.kind = MarkupTool::line,
                                            .points = {{400, 300}, {800, 300}},
                                            .style = MarkupStyle::defaultStyle(),
                                            .text = {}});
    history.commit(start);
    canvas.setTool(MarkupTool::select);

    // The drag starts on the line itself, halfway along. The mark moves by the whole way from
    // press to release, (100, 100), and the intermediate point adds nothing to that.
    drag({{600, 300}, {650, 350}, {700, 400}});

    EXPECT_EQ(canvas.selectedMark(), id);
    EXPECT_EQ(document().find(id)->points, (QList<QPointF>{{500, 400}, {900, 400}}));

    // The right-hand handle stretches the line to the right.
    const QRectF bounds = document().boundsOf(*document().find(id));
    const QPointF handle(bounds.right(), bounds.center().y());
    drag({handle, handle + QPointF(200, 0)});

    // The points keep their places within the bounds, which reach past them
    // by the stroke: the tail moves a little.
    const QList<QPointF> stretched = document().find(id)->points;
    // If the bounds reached 4 past each end, their width would go from 408 to 608, a factor of
    // about 1.49. The tail would then move from 500 to about 502 and the head from 900 to about
    // 1098.
    EXPECT_NEAR(stretched.at(0).x(), 500, 3);
    EXPECT_GT(stretched.at(1).x(), 1050);
    // One undo must bring back the moved line exactly, which shows that the resize was a single
    // commit and the move a separate one.
    history.undo();
    EXPECT_EQ(document().find(id)->points, (QList<QPointF>{{500, 400}, {900, 400}}));
}

TEST_F(MarkupCanvasTest, DraggingWithTheCropToolCropsAndDraggingInsideMovesTheCrop) {
    canvas.setTool(MarkupTool::crop);

    drag({{200, 100}, {600, 500}});
    EXPECT_EQ(document().crop(), QRect(200, 100, 400, 400));

    // The press lies inside the crop, so the drag shifts it by (100, 50) and keeps its size. A
    // press outside would begin a new crop, but the click further down has no extent and leaves
    // the old one.
    drag({{400, 300}, {500, 350}});
    EXPECT_EQ(document().crop(), QRect(300, 150, 400, 400));

    click({1500, 900});
    EXPECT_EQ(document().crop(), QRect(300, 150, 400, 400));
}

TEST_F(MarkupCanvasTest, TextIsWrittenInPlaceAndEmptyTextMakesNoMark) {
    canvas.setTool(MarkupTool::text);

    click({300, 300});
    ASSERT_TRUE(canvas.isEditingText());
    auto* editor = canvas.findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->insertPlainText(QStringLiteral("Look here"));
    // A click outside the editor ends the edit.
    click({1200, 800});

    // The click that ends an edit must not open another editor where it lands, although the text
    // tool is still chosen.
    ASSERT_FALSE(canvas.isEditingText());
    ASSERT_EQ(document().marks().size(), 1);
    EXPECT_EQ(document().marks().first().text, QStringLiteral("Look here"));
    EXPECT_EQ(document().marks().first().points, QList<QPointF>{QPointF(300, 300)});

    click({900, 600});
    canvas.finishTextEdit();
    EXPECT_EQ(document().marks().size(), 1);

    // A double click on it with the select tool edits it in place.
    canvas.setTool(MarkupTool::select);
    const QPointF onText = document().boundsOf(document().marks().first()).center();
    click(onText);
    // Mouse events carry canvas coordinates while the bounds are in picture pixels, so the point
    // is converted before the event is built by hand.
    const QPointF at = canvas.toCanvas(onText);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, canvas.mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, {});
    QApplication::sendEvent(&canvas, &doubleClick);
    ASSERT_TRUE(canvas.isEditingText());
    // The first editor is gone once its deletion comes round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // findChild() returns a single match, so an editor still waiting for its deletion could be
    // found in place of the open one.
    editor = canvas.findChild<QPlainTextEdit*>();
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("Look here"));
    editor->insertPlainText(QStringLiteral("!"));
    canvas.finishTextEdit();

    ASSERT_EQ(document().marks().size(), 1);
    EXPECT_EQ(document().marks().first().text, QStringLiteral("Look here!"));
    EXPECT_EQ(document().marks().first().points, QList<QPointF>{QPointF(300, 300)});
}

TEST(MarkupViewportTest, AFittedPictureFillsTheViewInDevicePixels) {
    struct Case {
        QSize picture;
        QSize view;
        qreal ratio;
        qreal zoom;
        QRectF shown;
    };
    // The smaller of the two side ratios decides the zoom: in the second case 1920 / 3840 = 0.5
    // wins over 1200 / 2160. The picture is then 1080 high, and the 120 left over are split into
    // 60 above and below.
    const Case cases[] = {
        // One picture pixel per device pixel: crisp at fit.
        {{3840, 2160}, {1920, 1080}, 2, 1, {0, 0, 1920, 1080}},
        {{3840, 2160}, {1920, 1200}, 1, 0.5, {0, 60, 1920, 1080}},
        // A small picture is not blown up; it sits in the middle.
        {{400, 300}, {1000, 700}, 1, 1, {300, 200, 400, 300}},
    };
    for (const Case& c : cases) {
        MarkupViewport viewport;
        viewport.setPictureSize(c.picture);
        viewport.setView(c.view, c.ratio);
        EXPECT_DOUBLE_EQ(viewport.zoom(), c.zoom);
        EXPECT_EQ(viewport.pictureRect(), c.shown);
        EXPECT_EQ(viewport.toPicture(c.shown.bottomRight()),
                  QPointF(c.picture.width(), c.picture.height()));
    }
}

TEST(MarkupViewportTest, ZoomingKeepsThePointUnderTheAnchorAndPanningStopsAtTheEdges) {
    MarkupViewport viewport;
    viewport.setPictureSize({2000, 1000});
    viewport.setView({1000, 500}, 1);
    const QPointF anchor(700, 100);
    const QPointF under = viewport.toPicture(anchor);

    // Fitted at 0.5, the anchor (700, 100) lies over picture point (1400, 200). At zoom 1 the
    // picture's corner has to move to (-700, -100) to keep it there.
    viewport.zoomTo(1, anchor);

    EXPECT_FALSE(viewport.isFitted());
    EXPECT_EQ(viewport.toPicture(anchor), under);
    viewport.panBy({5000, 5000});
    EXPECT_EQ(viewport.pictureRect().topLeft(), QPointF(0, 0));
    viewport.panBy({-5000, -5000});
    EXPECT_EQ(viewport.pictureRect().bottomRight(), QPointF(1000, 500));
}

}  // namespace
