// The markup window: its keys, what Copy, Save and closing do with the
// owner's actions, and the style each tool keeps.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "support/MarkupPointer.h"
#include "views/markup/MarkupCanvas.h"
#include "views/markup/MarkupToolBar.h"
#include "views/markup/MarkupWindow.h"

namespace {

// Drives a real MarkupWindow with key presses, canvas drags and tool bar clicks, then checks the
// document in its history and what its callbacks received. The fixture supplies those callbacks as
// lambdas that record into its fields and answer from them, so a test sets an answer, acts, and
// reads the record. Closing frees the window through a deferred deletion, which tests must flush
// before they can see it gone. The shared picture is larger than the 1200 by 800 test window, so
// it opens scaled down. The last test builds its own windows without callbacks to check where they
// open and at what zoom.
const QSize pictureSize(1600, 1000);

// Holds the window in a QPointer because closing it may free it in the middle of a test. The
// canvas and the tool bar are plain pointers to its children, so they dangle once the window is
// gone.
class MarkupWindowTest : public ::testing::Test {
protected:
    MarkupWindowTest() {
        QImage picture(pictureSize, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The lambdas capture this and read the fields when called, so a test can change an answer
        // after the window is built. It also means the window must not outlive the fixture.
        MarkupWindow::Actions actions{
            .copy = [this](const QImage& image) { copies.append(image); },
            .save =
                [this](const QImage& image) {
                    // Recorded before the outcome is returned, so a failed save counts in saves
                    // too.
                    saves.append(image);
                    return saveSucceeds;
                },
            .saveAs = [](const QImage&) { return false; },
            .askBeforeClosing =
                [this] {
                    ++questions;
                    return answer;
                },
            .loadStyle =
                [this](MarkupTool tool) {
                    // A tool with nothing stored yet gets the default style.
                    return storedStyles.value(tool, MarkupStyle::defaultStyle());
                },
            .storeStyle = [this](MarkupTool tool,
                                 const MarkupStyle& style) { storedStyles.insert(tool, style); },
            .askFirstStepNumber =
                [this](int current) {
                    askedFirstStep.append(current);
                    return firstStepAnswer;
                },
        };
        window = new MarkupWindow(picture, QStringLiteral("Shot"), actions);
        // QSignalSpy needs its object at construction, hence the optional that is filled here. Its
        // count can still be read after the window has been freed.
        closedSpy.emplace(window.data(), &MarkupWindow::closed);
        window->resize(1200, 800);
        window->show();
        canvas = window->findChild<MarkupCanvas*>();
        toolBar = window->findChild<MarkupToolBar*>();
    }
    ~MarkupWindowTest() override {
        // Runs while the fields the callbacks use still exist. If the test already closed the
        // window, the QPointer is null and the delete does nothing.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Not a plain query: it carries out the pending deferred deletions first, since no event loop
    // runs to do so. After it returns true, neither window, canvas nor toolBar may be used.
    bool closedAndFreed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    // Reads through the live window, so call it only before the window is freed.
    const MarkupDocument& document() const { return window->history().current(); }

    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(canvas, static_cast<Qt::Key>(key), modifiers);
    }

    // Points are in picture coordinates, whatever the zoom: a line dragged from (200, 200) is
    // stored with that very point. Equal ends make a click.
    void drag(QPointF from, QPointF to) { MarkupPointer::drag(*canvas, {from, to}); }

    QPointer<MarkupWindow> window;
    MarkupCanvas* canvas = nullptr;
    MarkupToolBar* toolBar = nullptr;
    std::optional<QSignalSpy> closedSpy;
    QList<QImage> copies;
    QList<QImage> saves;
    bool saveSucceeds = true;
    int questions = 0;
    QList<int> askedFirstStep;
    // Empty stands for a cancelled question.
    std::optional<int> firstStepAnswer;
    // With cancel as the start value, a close that asks leaves the window open unless the test
    // sets another answer.
    MarkupWindow::CloseAnswer answer = MarkupWindow::CloseAnswer::cancel;
    QMap<MarkupTool, MarkupStyle> storedStyles;
};

TEST_F(MarkupWindowTest, TheTitleNamesTheCaptureAndTheCanvasFillsTheWindowBelowTheToolBar) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Shot") + MarkupWindow::windowTitleSuffix);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(toolBar, nullptr);
    // QRect::bottom() is top plus height minus one, so a canvas directly below the bar starts one
    // pixel after it.
    EXPECT_LE(toolBar->geometry().bottom(), canvas->geometry().top());
    EXPECT_EQ(toolBar->toolButton(MarkupTool::arrow)->toolTip(), QStringLiteral("Arrow (A)"));
}

TEST_F(MarkupWindowTest, ToolLettersChooseToolsAndUndoRedoFollowTheKeys) {
    key(Qt::Key_R);
    EXPECT_EQ(window->tool(), MarkupTool::rectangle);
    drag({200, 200}, {600, 500});
    ASSERT_EQ(document().marks().size(), 1);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(document().marks().isEmpty());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(document().marks().size(), 1);
    EXPECT_EQ(document().marks().first().kind, MarkupTool::rectangle);
}

TEST_F(MarkupWindowTest, ASelectedMarkMovesAndDeleteRemovesIt) {
    key(Qt::Key_L);
    drag({200, 200}, {600, 200});
    key(Qt::Key_V);
    // Starts on the middle of the line drawn from (200, 200) to (600, 200), so the press takes
    // hold of the mark. The drag of 100 down moves both ends from y 200 to y 300.
    drag({400, 200}, {400, 300});
    ASSERT_EQ(document().marks().size(), 1);
    EXPECT_EQ(document().marks().first().points, (QList<QPointF>{{200, 300}, {600, 300}}));

    key(Qt::Key_Delete);
    EXPECT_TRUE(document().marks().isEmpty());
    // Undo takes back only the deletion, so the mark returns where it was moved to, not where it
    // was drawn.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document().marks().first().points, (QList<QPointF>{{200, 300}, {600, 300}}));
}

TEST_F(MarkupWindowTest, EnterCopiesThePictureWithTheMarksAndClosesWithoutAsking) {
    key(Qt::Key_R);
    drag({200, 200}, {600, 500});

    key(Qt::Key_Return);

    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().size(), pictureSize);
    // x 200 is the rectangle's left edge and y 350 is halfway down it, so this pixel lies on the
    // stroke. (400, 350) is the centre and stays white because the rectangle is not filled.
    EXPECT_EQ(copies.first().pixelColor(200, 350), MarkupStyle::defaultStyle().color);
    EXPECT_EQ(copies.first().pixelColor(400, 350), QColor(Qt::white));
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(closedAndFreed());
    EXPECT_EQ(closedSpy->count(), 1);
}

TEST_F(MarkupWindowTest, ClosingWithUnsavedMarksAsksAndTheAnswerDecides) {
    using Answer = MarkupWindow::CloseAnswer;
    struct Case {
        Answer answer;
        bool saveSucceeds;
        bool closes;
        int saves;
    };
    // The order matters, as all cases share one window. A cancel and a failed save must leave it
    // open for the next case; the save that succeeds frees it and so comes last.
    const Case cases[] = {
        {Answer::cancel, true, false, 0},
        {Answer::save, false, false, 1},
        {Answer::save, true, true, 1},
    };
    key(Qt::Key_N);
    drag({300, 300}, {300, 300});
    for (const Case& c : cases) {
        answer = c.answer;
        saveSucceeds = c.saveSucceeds;
        saves.clear();
        questions = 0;

        window->close();

        EXPECT_EQ(questions, 1);
        EXPECT_EQ(saves.size(), c.saves);
        EXPECT_EQ(closedAndFreed(), c.closes);
    }
    // One signal over three attempts: the two refused closes must not have emitted it.
    EXPECT_EQ(closedSpy->count(), 1);
}

TEST_F(MarkupWindowTest, DiscardingClosesAndAnUnchangedWindowClosesWithoutAsking) {
    answer = MarkupWindow::CloseAnswer::discard;
    key(Qt::Key_N);
    drag({300, 300}, {300, 300});
    key(Qt::Key_Escape);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(closedAndFreed());

    // Built without callbacks, so the close has to go through with nobody there to answer a
    // question.
    MarkupWindow* untouched =
        new MarkupWindow(QImage(QSize(10, 10), QImage::Format_RGB32), QStringLiteral("x"), {});
    QPointer<MarkupWindow> watched(untouched);
    untouched->show();
    untouched->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(MarkupWindowTest, SavingMarksTheMarksSavedSoClosingDoesNotAsk) {
    key(Qt::Key_N);
    drag({300, 300}, {300, 300});
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saves.size(), 1);
    // The save callback returned true, and that is what clears the modified state.
    EXPECT_FALSE(window->history().isModified());

    window->close();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(closedAndFreed());
}

TEST_F(MarkupWindowTest, AChosenColourIsKeptForItsToolAndRestylesTheSelectedMark) {
    const QColor blue = MarkupStyle::paletteColors().at(4);
    key(Qt::Key_A);
    toolBar->swatchButton(4)->click();
    EXPECT_EQ(storedStyles.value(MarkupTool::arrow).color, blue);

    // The rectangle has no stored style and shows the default, so swatch 4 is unchecked; going
    // back to the arrow loads the stored blue.
    key(Qt::Key_R);
    EXPECT_FALSE(toolBar->swatchButton(4)->isChecked());
    key(Qt::Key_A);
    EXPECT_TRUE(toolBar->swatchButton(4)->isChecked());
    drag({200, 200}, {600, 500});
    ASSERT_EQ(document().marks().size(), 1);
    EXPECT_EQ(document().marks().first().style.color, blue);

    key(Qt::Key_V);
    // A click on (400, 350), the midpoint of the arrow's shaft, selects it.
    drag({400, 350}, {400, 350});
    ASSERT_TRUE(canvas->selectedMark());
    // With the select tool active, the size goes to the selected mark and keeps its blue. It is
    // also stored under the arrow, the tool that drew the mark.
    toolBar->sizeButton(MarkupStrokeSize::large)->click();
    EXPECT_EQ(document().marks().first().style, (MarkupStyle{blue, MarkupStrokeSize::large}));
    EXPECT_EQ(storedStyles.value(MarkupTool::arrow).size, MarkupStrokeSize::large);
}

TEST_F(MarkupWindowTest, ANarrowToolBarFoldsColoursThenSizesAndKeepsTheRestInView) {
    struct Case {
        int width;
        bool swatchesShown;
        bool sizesShown;
    };
    // Ends wide again: what folded comes back.
    const Case cases[] = {
        {1200, true, true}, {850, false, true}, {700, false, false}, {1200, true, true}};
    QList<QAbstractButton*> alwaysShown{toolBar->undoButton(), toolBar->redoButton(),
                                        toolBar->copyButton(), toolBar->saveButton()};
    for (const MarkupTool tool : {MarkupTool::select, MarkupTool::crop}) {
        alwaysShown.append(toolBar->toolButton(tool));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 800);
        // The new width reaches the tool bar through layout events, so wait for it before looking
        // at what folded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return toolBar->width() == c.width; }));

        for (int i = 0; i < MarkupStyle::paletteColors().size(); ++i) {
            EXPECT_EQ(toolBar->swatchButton(i)->isVisible(), c.swatchesShown);
        }
        EXPECT_EQ(toolBar->customColourButton()->isVisible(), c.swatchesShown);
        EXPECT_EQ(toolBar->colourMenuButton()->isVisible(), !c.swatchesShown);
        EXPECT_EQ(toolBar->sizeButton(MarkupStrokeSize::large)->isVisible(), c.sizesShown);
        EXPECT_EQ(toolBar->sizeMenuButton()->isVisible(), !c.sizesShown);
        for (QAbstractButton* button : alwaysShown) {
            EXPECT_TRUE(button->isVisible());
            // isVisible() stays true for a button pushed past the edge, so its geometry is checked
            // against the bar as well.
            EXPECT_TRUE(toolBar->rect().contains(button->geometry()));
        }
    }
}

TEST_F(MarkupWindowTest, TheFoldedMenusChooseAsTheButtonsDoAndShowTheChoice) {
    window->resize(700, 800);
    ASSERT_TRUE(QTest::qWaitFor([this] { return toolBar->colourMenuButton()->isVisible(); }));
    key(Qt::Key_A);
    toolBar->colourMenuButton()->click();
    // Opening is tested once, and the popup is closed again before the keys that follow. The
    // choices below trigger the menu actions directly.
    EXPECT_TRUE(QTest::qWaitFor([this] { return toolBar->colourMenu()->isVisible(); }));
    toolBar->colourMenu()->close();

    const QColor blue = MarkupStyle::paletteColors().at(4);
    toolBar->colourMenu()->actions().at(4)->trigger();
    toolBar->sizeMenu()->actions().at(2)->trigger();

    EXPECT_EQ(storedStyles.value(MarkupTool::arrow), (MarkupStyle{blue, MarkupStrokeSize::large}));
    key(Qt::Key_R);
    EXPECT_FALSE(toolBar->colourMenu()->actions().at(4)->isChecked());
    key(Qt::Key_A);
    EXPECT_TRUE(toolBar->colourMenu()->actions().at(4)->isChecked());
    EXPECT_TRUE(toolBar->sizeMenu()->actions().at(2)->isChecked());
    EXPECT_TRUE(toolBar->swatchButton(4)->isChecked());

    // The select tool with no mark selected has nothing to style, so both menu buttons are
    // disabled.
    key(Qt::Key_V);
    EXPECT_FALSE(toolBar->colourMenuButton()->isEnabled());
    EXPECT_FALSE(toolBar->sizeMenuButton()->isEnabled());
}

TEST_F(MarkupWindowTest, TheStepsCountFromAChosenNumberUntilThatIsUndone) {
    window->setTool(MarkupTool::step);
    drag({300, 300}, {300, 300});
    drag({500, 300}, {500, 300});
    // Lists the number each mark shows, in the order of the marks.
    const auto numbers = [this] {
        QList<int> shown;
        for (const MarkupMark& mark : document().marks()) {
            shown.append(document().stepNumber(mark.id));
        }
        return shown;
    };

    firstStepAnswer = std::nullopt;
    emit toolBar->firstStepNumberRequested();
    EXPECT_EQ(numbers(), (QList<int>{1, 2})) << "a cancel renumbered";

    firstStepAnswer = 5;
    emit toolBar->firstStepNumberRequested();
    // The second question was offered 1 as well, so the cancelled one changed nothing.
    EXPECT_EQ(askedFirstStep, (QList<int>{1, 1}));
    EXPECT_EQ(numbers(), (QList<int>{5, 6}));
    drag({700, 300}, {700, 300});
    EXPECT_EQ(numbers(), (QList<int>{5, 6, 7}));

    // The history holds two steps, the renumbering, then the third step. The first undo removes
    // step 7, the second the renumbering, which leaves 1 and 2.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
}

TEST_F(MarkupWindowTest, CtrlOneShowsOnePicturePixelPerDevicePixelAndCtrlZeroFits) {
    ASSERT_TRUE(canvas->isFitted());
    const qreal fitted = canvas->zoom();
    // Without a fit below 1, Ctrl+1 would change nothing and the checks below would prove little.
    ASSERT_LT(fitted, 1);

    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(canvas->zoom(), 1);
    EXPECT_FALSE(canvas->isFitted());

    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(canvas->zoom(), fitted);
    EXPECT_TRUE(canvas->isFitted());
}

TEST(MarkupWindowOpeningTest, OpensCentredOnTheScreenWithinItsWorkAreaThePictureFitted) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    struct Case {
        QSize picture;
        // Tells whether the picture must be shrunk, that is, zoom below 1. isFitted() is expected
        // in both cases, also for the small picture.
        bool fitted;
    };
    // Three times the work area in both directions cannot be shown at full size, while 120 by 80
    // can.
    const Case cases[] = {{available.size() * 3, true}, {QSize(120, 80), false}};
    for (const Case& c : cases) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        auto* window = new MarkupWindow(picture, QStringLiteral("Opening"), {});

        window->showOn(screen);

        auto* canvas = window->findChild<MarkupCanvas*>();
        EXPECT_TRUE(window->isVisible());
        // The tool bar folds to fit, so the window keeps within the work area.
        EXPECT_TRUE(available.contains(window->geometry()));
        const QAbstractButton* save = window->findChild<MarkupToolBar*>()->saveButton();
        // The button's position is relative to its own parent, so it is mapped to the window
        // before the comparison.
        EXPECT_TRUE(window->rect().contains(QRect(save->mapTo(window, QPoint()), save->size())));
        // Centres are whole pixels, so rounding may put them one pixel off on each axis, two in
        // all.
        EXPECT_LE((window->geometry().center() - available.center()).manhattanLength(), 2);
        EXPECT_LE(canvas->height(), c.picture.height());
        EXPECT_EQ(canvas->zoom() < 1, c.fitted);
        EXPECT_TRUE(canvas->isFitted());
        delete window;
    }
}

}  // namespace
