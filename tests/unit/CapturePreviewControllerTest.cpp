/*
 * Checks the card that a capture puts in the bottom right corner of a screen, and the save, rename
 * and delete actions on the last capture. A PreviewHarness joins a CaptureService to fakes for
 * screens, compositor hints, timers, files and dialogs. Each test arranges the fakes first, then
 * captures or calls the service, and reads the outcome from the panel, the current result, the
 * recent list or the fake files. File actions are judged after the fake scheduler has run its
 * pending work, and delays pass only when a test advances that scheduler.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "doubles/PreviewHarness.h"

namespace {

using namespace std::chrono_literals;

// --- Where the panel goes ---

struct FrameCase {
    // Ends up in the generated test's name, so it must be unique in the list and hold letters,
    // digits or underscores only.
    const char* name;
    // The whole screen, then its work area. They differ where a desktop panel takes room: 1080
    // less a top panel of 32 leaves 1048.
    ScreenGeometry screen;
    QRect expected;
};

class PreviewFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PreviewFrameTest, SitsInTheBottomRightCornerOfTheWorkArea) {
    // The work area counts, not the screen. On the main screen its right edge is 1920 and its
    // bottom edge 32 + 1048 = 1080, so the card starts at 1920 - 24 - 320 = 1576 and 1080 - 24 -
    // 280 = 776.
    EXPECT_EQ(CaptureService::clampedPreviewFrame(CaptureService::previewSize, GetParam().screen),
              GetParam().expected);
}

// The same sums hold for negative origins: a right edge of -1280 + 1280 = 0 gives 0 - 24 - 320 =
// -344, and a bottom of -200 + 760 = 560 gives 256. Width and height shrink independently: a width
// of 300 leaves 300 - 48 = 252 while the height stays 280, and 200 by 150 leaves 152 by 102.
INSTANTIATE_TEST_SUITE_P(
    Screens, PreviewFrameTest,
    ::testing::Values(
        // A top panel of 32: 24 in from the work area's right and bottom edges.
        FrameCase{"MainScreenBelowATopPanel",
                  {QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
                  QRect(1576, 776, 320, 280)},
        FrameCase{"SecondScreenToTheRight",
                  {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)},
                  QRect(2856, 720, 320, 280)},
        FrameCase{"ScreenLeftOfAndAboveThePrimary",
                  {QRect(-1280, -200, 1280, 800), QRect(-1280, -200, 1280, 760)},
                  QRect(-344, 256, 320, 280)},
        // Narrower than the card: it shrinks to the inset area and starts 24 in.
        FrameCase{"WorkArea300Wide",
                  {QRect(0, 0, 300, 1000), QRect(0, 0, 300, 1000)},
                  QRect(24, 696, 252, 280)},
        FrameCase{"WorkAreaSmallerThanTheCardBothWays",
                  {QRect(0, 0, 200, 150), QRect(0, 0, 200, 150)},
                  QRect(24, 24, 152, 102)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

class PreviewPanelTest : public ::testing::Test {
protected:
    // Runs before the harness member is destroyed, so panels that were taken down do not live on
    // into the next test.
    ~PreviewPanelTest() override { PreviewHarness::deleteTakenDownWindows(); }

    PreviewHarness h;
    const ScreenGeometry primary{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
    const ScreenGeometry secondary{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)};
};

TEST_F(PreviewPanelTest, OpensOnTheScreenUnderThePointer) {
    struct Case {
        const char* name;
        QPoint pointer;
        QRect expected;
    };
    const Case cases[] = {
        {"on the second screen", QPoint(2500, 500), QRect(2856, 720, 320, 280)},
        {"on the first screen", QPoint(10, 10), QRect(1576, 776, 320, 280)},
        // Outside every screen: the main screen.
        {"outside every screen", QPoint(-500, 5000), QRect(1576, 776, 320, 280)},
    };
    h.fakes.screens.all = {primary, secondary};
    for (const Case& c : cases) {
        // The pointer is set before the capture because the screen is chosen when the panel opens.
        // The same service is used for each case, so a later capture must place its own panel
        // rather than keep the earlier position.
        h.fakes.screens.pointer = c.pointer;
        h.capture();
        ASSERT_NE(h.service.previewWindow(), nullptr) << c.name;
        EXPECT_EQ(h.service.previewWindow()->geometry(), c.expected) << c.name;
    }
}

TEST_F(PreviewPanelTest, OnANarrowScreenThePanelShrinksAndTheCardStaysCentred) {
    h.fakes.screens.all = {{QRect(0, 0, 300, 1000), QRect(0, 0, 300, 1000)}};

    h.capture();

    ASSERT_NE(h.service.previewWindow(), nullptr);
    EXPECT_EQ(h.service.previewWindow()->geometry(), QRect(24, 696, 252, 280));
    ASSERT_NE(h.card(), nullptr);
    EXPECT_EQ(h.card()->size(), QSize(252, 280));
    // QRect::center() rounds down from the last pixel, not the width: a span of 252 covers 0 to
    // 251, whose centre is 125, hence the minus one.
    EXPECT_EQ(h.card()->actionBarRect().center().x(), 252 / 2 - 1);
}

TEST_F(PreviewPanelTest, IsANotificationWhoseShadowMarginsAndGlassTheCompositorKnows) {
    // Has to be set before the capture, since the hints checked below are given for the panel
    // which that capture opens.
    h.fakes.panelWindowHints.blur = true;
    h.capture();

    FloatingPanel* panel = h.service.previewWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(h.card(), nullptr);
    // The margins below are worked out for the full card size, so a shrunken panel would make them
    // meaningless.
    ASSERT_EQ(panel->size(), QSize(320, 280));
    const auto& hints = h.fakes.panelWindowHints;
    EXPECT_EQ(hints.windowTypes.value(panel), PanelWindowHints::WindowType::notification);
    // The 290-wide thumbnail is the widest shape, the action bar lies on top
    // and the thumbnail at the bottom of the centred stack.
    const QRect bar = h.card()->actionBarRect();
    const QRect thumbnail = h.card()->thumbnailRect();
    // The side margins are (320 - 290) / 2 = 15. The lowest row of a panel 280 high is 279, and
    // QRect::bottom() is also the last row inside, so their difference is the clear space under
    // the thumbnail.
    EXPECT_EQ(hints.frameExtents.value(panel),
              QMargins(15, bar.top(), 15, 279 - thumbnail.bottom()));
    EXPECT_EQ(bar.top(), 279 - thumbnail.bottom()) << "the stack is not centred";

    const QRegion blur = hints.blurRegions.value(panel);
    EXPECT_TRUE(blur.contains(bar.center()));
    EXPECT_TRUE(blur.contains(thumbnail.center()));
    // The bar is narrower than the thumbnail. A point 2 in from the thumbnail's left edge, at the
    // bar's height, therefore lies beside the bar, and a blur region made from one bounding
    // rectangle would wrongly hold it.
    EXPECT_FALSE(blur.contains(QPoint(thumbnail.left() + 2, bar.center().y())))
        << "the clear space beside the action bar is blurred";
    EXPECT_FALSE(blur.contains(QPoint(thumbnail.center().x(), bar.bottom() + 5)))
        << "the gap between the bar and the thumbnail is blurred";
}

TEST_F(PreviewPanelTest, WithoutACompositorTheCardAsksForNoFrameExtentsOrBlur) {
    h.fakes.panelWindowHints.compositor = false;
    h.fakes.panelWindowHints.blur = true;
    h.capture();

    FloatingPanel* panel = h.service.previewWindow();
    ASSERT_NE(panel, nullptr);
    const auto& hints = h.fakes.panelWindowHints;
    // Looking up a missing key also yields an empty optional, so this check tells "told that there
    // are no extents" apart from "never told anything".
    ASSERT_TRUE(hints.frameExtents.contains(panel));
    EXPECT_EQ(hints.frameExtents.value(panel), std::nullopt);
    EXPECT_TRUE(hints.blurRegions.value(panel).isEmpty());
}

TEST_F(PreviewPanelTest, IsANonActivatingStatusPanelShownWithoutFocus) {
    h.capture();

    FloatingPanel* panel = h.service.previewWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Clipwren Preview"));
    EXPECT_EQ(panel->style(), FloatingPanel::Style::nonActivating);
    EXPECT_EQ(panel->level(), FloatingPanel::statusLevel);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(h.fakes.panelWindowHints.preparedPanels.contains(panel))
        << "no taskbar entry, on every desktop";
    EXPECT_EQ(h.fakes.panelWindowHints.panelKeys.value(panel), PanelWindowHints::Keys::none)
        << "the card never takes the focus";
    // The window flag above states the wish; this checks the outcome, that showing the card did
    // not make it the active window.
    EXPECT_NE(QApplication::activeWindow(), panel);
    ASSERT_NE(h.card(), nullptr);
    EXPECT_EQ(h.card()->result().id(), h.service.currentResult()->id());
}

TEST_F(PreviewPanelTest, NoScreenLeavesTheEarlierPreviewAsItWas) {
    h.capture(Qt::red);
    // A QPointer goes null when its panel is destroyed, so it cannot match a new panel that
    // happens to reuse the old address.
    QPointer<FloatingPanel> earlier = h.service.previewWindow();
    h.fakes.screens.all.clear();

    h.capture(Qt::blue);

    // Two null pointers would compare equal too. The card check that follows rules that out.
    EXPECT_EQ(h.service.previewWindow(), earlier);
    ASSERT_NE(h.card(), nullptr);
    // The recent list has the newest capture first: index 1 is the red capture, which the card
    // still shows, and index 0 the blue one, which found no screen.
    EXPECT_EQ(h.card()->result().id(), h.recentCaptures.recentCaptures().at(1).id());
    EXPECT_EQ(h.service.currentResult()->id(), h.recentCaptures.recentCaptures().at(0).id())
        << "the capture itself still went through";
}

// Nothing fits inside the margins: no card rather than one of negative size.
TEST_F(PreviewPanelTest, WorkAreaTooSmallForAnyCardShowsNone) {
    // The margins take 48 in each direction, which leaves 40 - 48 = -8 by 30 - 48 = -18.
    h.fakes.screens.all = {{QRect(0, 0, 40, 30), QRect(0, 0, 40, 30)}};

    h.capture();

    EXPECT_EQ(h.service.previewWindow(), nullptr);
    EXPECT_EQ(PreviewHarness::visiblePreviewPanels(), 0);
}

TEST_F(PreviewPanelTest, UnderTheTestHarnessNoPreviewOpens) {
    // Set before the capture. The gate stops the preview alone: the result is still recorded, as
    // the last check shows.
    h.fakes.environment.variables.insert(ProcessEnvironment::testConfigurationVariable);

    h.capture();

    EXPECT_EQ(h.service.previewWindow(), nullptr);
    EXPECT_TRUE(h.service.currentResult().has_value());
}

TEST_F(PreviewPanelTest, ANewCaptureReplacesTheCardAndTheOldDelayCannotCloseIt) {
    h.capture(Qt::red);
    QPointer<FloatingPanel> first = h.service.previewWindow();
    // Lets part of the first card's delay pass, so that the two cards' delays end at different
    // times.
    h.fakes.scheduler.advance(3s);

    h.capture(Qt::blue);
    // Needed before the next check: a QPointer notices destruction, not hiding, and a panel that
    // was taken down may still be waiting to be deleted.
    PreviewHarness::deleteTakenDownWindows();

    EXPECT_TRUE(first.isNull()) << "the old panel is dropped at once";
    EXPECT_EQ(PreviewHarness::visiblePreviewPanels(), 1);
    // The first card's delay would have ended here.
    h.fakes.scheduler.advance(2s);
    // The scheduler has now moved 3 + 2 = 5 seconds since the first capture but 2 since the
    // second. A timer left over from the first card would have closed the second by now.
    ASSERT_NE(h.card(), nullptr);
    EXPECT_EQ(h.card()->result().id(), h.service.currentResult()->id());
    // Brings the second card to 2 + 2 = 4 seconds, the point by which it must have closed.
    h.fakes.scheduler.advance(2s);
    EXPECT_EQ(h.service.previewWindow(), nullptr) << "its own delay closes it";
}

TEST_F(PreviewPanelTest, ANewCaptureSessionLeavesTheCardUp) {
    h.capture();
    // Opens the toolbar for another session. A card goes when a new capture replaces it or its
    // delay ends, not when a session merely begins.
    h.service.startCapture();
    EXPECT_NE(h.service.previewWindow(), nullptr);
    EXPECT_TRUE(h.service.previewWindow()->isVisible());
}

// --- The card's file actions on the last capture ---

class PreviewFileActionsTest : public ::testing::Test {
protected:
    // Each test starts with one capture already saved to a file. The path is noted here because
    // save as, rename and delete change or clear the location in the current result.
    PreviewFileActionsTest() {
        h.capture();
        savedPath = h.service.currentResult()->savedURL()->toLocalFile();
    }
    ~PreviewFileActionsTest() override { PreviewHarness::deleteTakenDownWindows(); }

    // Asks the service again at each call, so a check made after an action sees the result as the
    // action left it.
    const CaptureResult& current() const { return *h.service.currentResult(); }
    const CaptureResult& firstRecent() const { return h.recentCaptures.recentCaptures().first(); }
    QString currentPath() const { return current().savedURL()->toLocalFile(); }

    PreviewHarness h;
    QString savedPath;
    // Contains a time of day, so comparing with it works only while the harness gives captures
    // that fixed moment.
    const QString defaultName = QStringLiteral("Clipwren 2025-03-03 at 14.05.09");
};

TEST_F(PreviewFileActionsTest, SaveAsPointsTheCaptureAtTheNewCopyAndKeepsTheOldFile) {
    h.fakes.fileManager.directories.insert(QStringLiteral("/home/user/Pictures"));
    h.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Pictures/Holiday.png");
    int changes = 0;
    QObject::connect(&h.service, &CaptureService::currentResultChanged, [&] { ++changes; });

    h.service.saveAs();
    // The outcome is read after the pending work has run, as in the other file action tests.
    h.fakes.scheduler.runPending();

    ASSERT_EQ(h.fakes.dialogs.savePanelRequests.size(), 1);
    EXPECT_EQ(h.fakes.dialogs.savePanelRequests.first().suggestedFileName,
              defaultName + QStringLiteral(".png"));
    EXPECT_EQ(currentPath(), QStringLiteral("/home/user/Pictures/Holiday.png"));
    EXPECT_EQ(current().displayName(), QStringLiteral("Holiday"));
    EXPECT_EQ(changes, 2) << "the location and the name are two changes";
    // The service's current result and the entry in the recent list must both follow the action;
    // changing one alone would leave them pointing at different files.
    EXPECT_EQ(firstRecent().savedURL(), current().savedURL());
    EXPECT_EQ(firstRecent().displayName(), QStringLiteral("Holiday"));
    EXPECT_TRUE(h.fakes.fileManager.files.contains(savedPath)) << "the earlier file stays";
    EXPECT_TRUE(h.fakes.fileManager.files.contains(currentPath()));
    ASSERT_NE(h.card(), nullptr);
    EXPECT_EQ(h.card()->result().displayName(), defaultName) << "the card keeps its copy";
}

TEST_F(PreviewFileActionsTest, ActionsThatCannotHappenChangeNothing) {
    struct Case {
        const char* name;
        // Runs after the capture, so a case can break something that the capture itself needed,
        // such as writing files.
        std::function<void(PreviewHarness&)> arrange;
        std::function<void(CaptureService&)> act;
    };
    const Case cases[] = {
        {"save as cancelled", [](PreviewHarness&) {}, [](CaptureService& s) { s.saveAs(); }},
        {"save as fails",
         [](PreviewHarness& p) {
             p.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Desktop/x.png");
             p.fakes.fileManager.failWrites = true;
         },
         [](CaptureService& s) { s.saveAs(); }},
        {"rename fails", [](PreviewHarness& p) { p.fakes.fileManager.failMoves = true; },
         [](CaptureService& s) { s.rename(QStringLiteral("Other")); }},
        {"delete of a file already gone",
         [](PreviewHarness& p) {
             p.fakes.fileManager.files.remove(p.service.currentResult()->savedURL()->toLocalFile());
         },
         [](CaptureService& s) { s.deleteFile(); }},
        {"delete that no trash takes",
         [](PreviewHarness& p) { p.fakes.fileManager.refuseTrash = true; },
         [](CaptureService& s) { s.deleteFile(); }},
    };
    for (const Case& c : cases) {
        PreviewHarness fresh;
        fresh.capture();
        // A copy, because the service may change its current result during the action.
        const CaptureResult before = *fresh.service.currentResult();
        c.arrange(fresh);
        // Taken after the arranging step, since one case removes the file there. The comparison
        // then covers what the action did and nothing else.
        const auto filesBefore = fresh.fakes.fileManager.files.keys();

        c.act(fresh.service);
        fresh.fakes.scheduler.runPending();

        const CaptureResult& after = *fresh.service.currentResult();
        // Holds also for the file that was already gone: the failed delete leaves the old location
        // in place, although no file is there.
        EXPECT_EQ(after.savedURL(), before.savedURL()) << c.name;
        EXPECT_EQ(after.displayName(), before.displayName()) << c.name;
        const CaptureResult& entry = fresh.recentCaptures.recentCaptures().first();
        EXPECT_EQ(entry.savedURL(), before.savedURL()) << c.name;
        EXPECT_EQ(entry.displayName(), before.displayName()) << c.name;
        EXPECT_EQ(fresh.fakes.fileManager.files.keys(), filesBefore) << c.name;
    }
}

TEST_F(PreviewFileActionsTest, RenameMovesTheFileAndRenamesTheCapture) {
    h.service.rename(QStringLiteral("Bug report"));
    h.fakes.scheduler.runPending();

    // The new name is given without an extension; the file keeps ".png" and stays in the save
    // folder.
    const QString renamed = PreviewHarness::saveFolder + QStringLiteral("/Bug report.png");
    EXPECT_EQ(currentPath(), renamed);
    EXPECT_EQ(current().displayName(), QStringLiteral("Bug report"));
    EXPECT_EQ(firstRecent().savedURL(), current().savedURL());
    EXPECT_EQ(firstRecent().displayName(), QStringLiteral("Bug report"));
    EXPECT_FALSE(h.fakes.fileManager.files.contains(savedPath));
    EXPECT_TRUE(h.fakes.fileManager.files.contains(renamed));
}

TEST_F(PreviewFileActionsTest, DeleteRemovesTheFileAndKeepsTheCaptureInTheList) {
    h.service.deleteFile();
    h.fakes.scheduler.runPending();

    EXPECT_FALSE(h.fakes.fileManager.files.contains(savedPath));
    EXPECT_TRUE(h.fakes.fileManager.trash.contains(savedPath)) << "to the trash, not for good";
    // Deleting clears the location but leaves the name and the entry, so later code must expect a
    // capture without a file.
    EXPECT_FALSE(current().savedURL().has_value());
    EXPECT_EQ(current().displayName(), defaultName);
    ASSERT_EQ(h.recentCaptures.recentCaptures().size(), 1);
    EXPECT_FALSE(firstRecent().savedURL().has_value());
    EXPECT_EQ(firstRecent().displayName(), defaultName);
}

TEST_F(PreviewFileActionsTest, ClipboardOnlyCaptureCanBeSavedButNotRenamedOrDeleted) {
    // Needs its own harness: the setting must be on before the capture, and the fixture's
    // constructor has already made one that was saved.
    PreviewHarness clipboardOnly;
    clipboardOnly.settings.setClipboardOnly(true);
    clipboardOnly.capture();
    // Copies the whole map, so a changed content would show as well as an added or missing path.
    const auto filesBefore = clipboardOnly.fakes.fileManager.files;

    clipboardOnly.service.rename(QStringLiteral("Anything"));
    clipboardOnly.service.deleteFile();
    clipboardOnly.fakes.scheduler.runPending();
    EXPECT_EQ(clipboardOnly.fakes.fileManager.files, filesBefore);
    EXPECT_FALSE(clipboardOnly.service.currentResult()->savedURL().has_value());

    // Without a file the capture can still be written out, and from then on it has a location and
    // takes its name from the file chosen, "Kept".
    clipboardOnly.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Desktop/Kept.png");
    clipboardOnly.service.saveAs();
    clipboardOnly.fakes.scheduler.runPending();
    EXPECT_EQ(clipboardOnly.service.currentResult()->displayName(), QStringLiteral("Kept"));
    EXPECT_EQ(clipboardOnly.recentCaptures.recentCaptures().first().savedURL(),
              QUrl::fromLocalFile(QStringLiteral("/home/user/Desktop/Kept.png")));
}

TEST_F(PreviewFileActionsTest, CaptureMadeWhileTheSavePanelIsUpKeepsItsOwnFile) {
    const QUuid savedCapture = current().id();
    h.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Desktop/Copy.png");
    // Makes the second capture while the first is still being saved, so the current result changes
    // in the middle of the action. Save as must apply its answer to the capture it began with, not
    // to whichever is current at the end.
    h.fakes.dialogs.onSavePanel = [this] { h.capture(Qt::yellow); };

    h.service.saveAs();
    h.fakes.scheduler.runPending();

    EXPECT_NE(current().id(), savedCapture);
    // Both captures have the same default name, so the second file gets " 2" before its extension.
    EXPECT_EQ(current().savedURL()->fileName(), defaultName + QStringLiteral(" 2.png"))
        << "the new capture keeps its own file";
    const CaptureResult& older = h.recentCaptures.recentCaptures().at(1);
    ASSERT_EQ(older.id(), savedCapture);
    EXPECT_EQ(older.savedURL(), QUrl::fromLocalFile(QStringLiteral("/home/user/Desktop/Copy.png")));
    EXPECT_EQ(older.displayName(), QStringLiteral("Copy"));
}

}  // namespace
