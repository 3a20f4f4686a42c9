/*
 * Exercises the preview card shown after a capture: its layout, its closing by itself, its buttons
 * and menu, opening, dragging and renaming. Tests take a capture through the harness, act on the
 * card that appears, and read the outcome from fakes for files, dialogs, workspace and time. The
 * card can go while one of its own dialogs, drags or menus is still running, so several tests
 * delete it at just that point. Deletion of closed windows is deferred, and tests force it with
 * deleteTakenDownWindows() where it matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "doubles/PreviewHarness.h"
#include "services/RecentCapturesManager.h"
#include "views/capture/PreviewActionButton.h"
#include "views/capture/PreviewThumbnailButton.h"
#include "views/pin/PinnedCaptureWindow.h"

namespace {

using namespace std::chrono_literals;

// The values are positions in actionButtons(), which the layout test pins by symbol and tooltip. A
// button put in between or moved has to change both.
enum Action { open = 0, saveAs = 1, rename = 2, remove = 3, close = 4 };

class CapturePreviewGlassViewTest : public ::testing::Test {
protected:
    // The body runs while the members still exist, so windows closed by the test are deleted
    // before the harness they were made with.
    ~CapturePreviewGlassViewTest() override { PreviewHarness::deleteTakenDownWindows(); }

    // Throws when no card is up, which fails the test with a message and not with a crash. The
    // card is looked up at every call; the reference must not be kept over a new capture or a
    // close, after which it may point at a deleted view.
    CapturePreviewGlassView& card() {
        CapturePreviewGlassView* shown = h.card();
        if (shown == nullptr) {
            throw std::runtime_error("no preview card is shown");
        }
        return *shown;
    }
    // Asks for the preview window and not for the view, so it can be used where card() would
    // throw.
    bool cardShown() const { return h.service.previewWindow() != nullptr; }
    // The left button goes down on the thumbnail's middle, the pointer moves
    // `distance` to the right with it held, and the button comes up there
    // unless the card has gone meanwhile.
    void pressMoveRelease(int distance) {
        PreviewThumbnailButton* thumbnail = card().thumbnailButton();
        const QPointF start = thumbnail->thumbnailRect().center();
        const QPointF end = start + QPointF(distance, 0);
        QMouseEvent press(QEvent::MouseButtonPress, start, thumbnail->mapToGlobal(start),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(thumbnail, &press);
        QMouseEvent move(QEvent::MouseMove, end, thumbnail->mapToGlobal(end), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(thumbnail, &move);
        // A drag runs to its end within the move event above and may take the card down. The
        // thumbnail then may be deleted, so the release is sent only while a card is still there.
        if (h.card() != nullptr) {
            QMouseEvent release(QEvent::MouseButtonRelease, end, thumbnail->mapToGlobal(end),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(thumbnail, &release);
        }
    }
    // at() asserts on an index out of range, so a missing button is not passed over.
    void press(Action action) { card().actionButtons().at(action)->click(); }
    void clickThumbnail() {
        PreviewThumbnailButton* thumbnail = card().thumbnailButton();
        // Aims at the picture itself and not at the middle of the whole button, which is larger
        // than its thumbnail rectangle.
        QTest::mouseClick(thumbnail, Qt::LeftButton, {}, thumbnail->thumbnailRect().center());
    }
    void pointerEnters() {
        // The middle of the 320 x 280 card. The same point serves as local, scene and global
        // position.
        const QPointF inside(160, 140);
        QEnterEvent enter(inside, inside, inside);
        QApplication::sendEvent(&card(), &enter);
    }
    // Only the event is sent; the real pointer is not moved, so the tests do not depend on where
    // it is.
    void pointerLeaves() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card(), &leave);
    }
    // For captures that have a file. A clipboard-only or deleted capture has no saved URL, and
    // following the empty optional would be undefined.
    QString savedPath() const { return h.service.currentResult()->savedURL()->toLocalFile(); }
    QString previewFolder() const {
        return h.fakes.temporaryDirectory.directory.filePath(QStringLiteral("previews"));
    }

    PreviewHarness h;
    const QString defaultName = QStringLiteral("Clipwren 2025-03-03 at 14.05.09");
};

// --- Layout ---

TEST_F(CapturePreviewGlassViewTest, LaysOutTheActionBarAboveTheThumbnail) {
    h.capture();
    CapturePreviewGlassView& view = card();

    ASSERT_EQ(view.size(), QSize(320, 280));
    // The 316 x 270 content centred; the bar (5 x 40 + 4 x 4 + 2 x 6 wide) on top,
    // 10 above the 290 x 180 thumbnail, the pair centred vertically.
    EXPECT_EQ(view.actionBarRect(), QRect(46, 19, 228, 52));
    // Left is (320 - 290) / 2 = 15. Bar, gap and thumbnail are 52 + 10 + 180 = 242 high, so the
    // bar starts at (280 - 242) / 2 = 19 and the thumbnail at 19 + 52 + 10 = 81.
    EXPECT_EQ(view.thumbnailRect(), QRect(15, 81, 290, 180));
    // The picture's place within its button is mapped into the card, to show that the child widget
    // really sits where the card's own rectangle says.
    const QRect thumbnail(view.thumbnailButton()->mapTo(&view, QPoint(0, 0)) +
                              view.thumbnailButton()->thumbnailRect().topLeft(),
                          PreviewThumbnailButton::thumbnailSize);
    EXPECT_EQ(thumbnail, view.thumbnailRect());

    QStringList symbols;
    QStringList tips;
    // The bar's left edge of 46 plus its padding of 6. The buttons' top is 19 + 6 = 25, and each
    // step is a width of 40 plus a gap of 4.
    int x = 52;
    for (PreviewActionButton* button : view.actionButtons()) {
        EXPECT_EQ(button->geometry(), QRect(x, 25, 40, 40)) << button->toolTip().toStdString();
        x += 44;
        symbols.append(button->systemImage());
        tips.append(button->toolTip());
    }
    EXPECT_EQ(symbols, (QStringList{"eye", "square.and.arrow.down", "pencil", "trash", "xmark"}));
    EXPECT_EQ(tips, (QStringList{"Open in Image Viewer", "Save As", "Rename", "Delete", "Close"}));
    EXPECT_TRUE(
        view.thumbnailButton()->toolTip().startsWith(QStringLiteral("Open in Image Viewer")));
    EXPECT_TRUE(view.thumbnailButton()->toolTip().contains(QStringLiteral("Markup…")));
    EXPECT_EQ(view.thumbnailButton()->displayName(), defaultName);
}

// --- Closing by itself ---

struct DismissStep {
    // Counted from the card's appearance and not from the step before, so the steps of a case have
    // to be in rising order.
    std::chrono::milliseconds at;
    enum { enter, leave, openInViewer, saveAsCancelled, renameCancelled } event;
};

struct DismissCase {
    const char* name;
    std::vector<DismissStep> steps;
    // When the card is gone, counted from its appearance; nothing: still there at 60 s.
    std::optional<std::chrono::milliseconds> closesAt;
};

class AutoDismissTest : public CapturePreviewGlassViewTest,
                        public ::testing::WithParamInterface<DismissCase> {};

TEST_P(AutoDismissTest, ClosesFourSecondsAfterItAppearsOrThePointerLeaves) {
    h.capture();
    // Taking the capture may already have used up scheduler time, so the case's times are counted
    // from here.
    const auto start = h.fakes.scheduler.elapsed;
    auto advanceTo = [&](std::chrono::milliseconds at) {
        // Turns a time since the start into the distance still to go: after a step at 3 s, a step
        // at 10 s advances 7 s.
        h.fakes.scheduler.advance(at - (h.fakes.scheduler.elapsed - start));
    };
    for (const DismissStep& step : GetParam().steps) {
        advanceTo(step.at);
        // Fatal, because the step below would call card(), which throws when the card has closed.
        ASSERT_TRUE(cardShown()) << "closed before " << step.at.count() << " ms";
        switch (step.event) {
            case DismissStep::enter:
                pointerEnters();
                break;
            case DismissStep::leave:
                pointerLeaves();
                break;
            case DismissStep::openInViewer:
                press(open);
                break;
            case DismissStep::saveAsCancelled:
                // No answer has been set on the fake dialogs, so this one and the rename below end
                // as cancelled.
                press(saveAs);
                break;
            case DismissStep::renameCancelled:
                press(rename);
                break;
        }
    }
    // For cases that never close, a minute stands in for good; it is many times the 4 s delay.
    if (!GetParam().closesAt) {
        advanceTo(60s);
        EXPECT_TRUE(cardShown());
        return;
    }
    // The last millisecond before and the moment itself are both checked, so a delay that is off
    // by one either way fails.
    advanceTo(*GetParam().closesAt - 1ms);
    EXPECT_TRUE(cardShown()) << "closed early";
    advanceTo(*GetParam().closesAt);
    EXPECT_FALSE(cardShown()) << "still open";
}

INSTANTIATE_TEST_SUITE_P(
    Events, AutoDismissTest,
    ::testing::Values(
        DismissCase{"NoInteraction", {}, 4s},
        DismissCase{
            "EnterAt3sLeaveAt10s", {{3s, DismissStep::enter}, {10s, DismissStep::leave}}, 14s},
        DismissCase{"HoveredForGood", {{1s, DismissStep::enter}}, std::nullopt},
        DismissCase{"LeavingAgainRestartsTheFullDelay",
                    {{1s, DismissStep::enter},
                     {2s, DismissStep::leave},
                     {5s, DismissStep::enter},
                     {5500ms, DismissStep::leave}},
                    9500ms},
        DismissCase{"OpenInViewerHoldsItUntilThePointerLeaves",
                    {{1s, DismissStep::openInViewer}, {30s, DismissStep::leave}},
                    34s},
        DismissCase{"SaveAsHoldsIt", {{1s, DismissStep::saveAsCancelled}}, std::nullopt},
        DismissCase{"RenameHoldsIt", {{3s, DismissStep::renameCancelled}}, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CapturePreviewGlassViewTest, TheThumbnailsMenuPinsTheCaptureEvenAfterTheCardHasGone) {
    h.capture();
    card().showThumbnailMenu(card().mapToGlobal(card().thumbnailRect().center()));
    // A QPointer turns null when the menu is deleted, which is how the test can ask later whether
    // it outlived the card.
    QPointer<QMenu> menu = card().thumbnailMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* item : menu->actions()) {
        titles.append(item->text());
    }
    EXPECT_EQ(titles, (QStringList{"Markup…", "Pin", "Copy Text"}));

    press(close);
    // Closing only posts the deletion. This carries it out, so that the menu is used with the card
    // truly gone.
    PreviewHarness::deleteTakenDownWindows();
    ASSERT_FALSE(cardShown());
    ASSERT_NE(menu, nullptr) << "the menu went with the card";
    // Position 1 is Pin, in the order checked above. The action has to reach the service without
    // going through the deleted card.
    menu->actions().value(1)->trigger();

    const QList<PinnedCaptureWindow*> pins = h.service.pins();
    ASSERT_EQ(pins.size(), 1);
    EXPECT_TRUE(pins.first()->isVisible());
    // Neither the pin nor the menu goes with the card, so the test deletes them itself and leaves
    // no window behind.
    delete pins.first();
    delete menu.data();
}

TEST_F(CapturePreviewGlassViewTest, CopyTextIsConfirmedOnTheCardWhichWaitsForIt) {
    h.capture(Qt::white, QSize(200, 120));
    const QString name = card().thumbnailButton()->displayName();
    card().showThumbnailMenu(card().mapToGlobal(card().thumbnailRect().center()));
    QPointer<QMenu> menu = card().thumbnailMenu();
    ASSERT_NE(menu, nullptr);
    // value() gives null for a missing entry, which the next check catches.
    QAction* copyText = menu->actions().value(2);
    ASSERT_NE(copyText, nullptr);

    copyText->trigger();

    // Triggering only queues the reading. The card's label and the menu item change at once, and
    // the item is disabled so that a second reading cannot be started.
    EXPECT_EQ(card().thumbnailButton()->shownName(), QStringLiteral("Reading text…"));
    EXPECT_EQ(copyText->text(), QStringLiteral("Reading Text…"));
    EXPECT_FALSE(copyText->isEnabled());
    // However long reading takes, the card stays to tell how it went.
    EXPECT_FALSE(card().autoDismissPending());

    // Runs the queued reading and puts its answer on the card.
    h.fakes.scheduler.runPending();

    EXPECT_EQ(QGuiApplication::clipboard()->text(), h.fakes.textRecognizer.answer.text);
    EXPECT_EQ(card().thumbnailButton()->shownName(), QStringLiteral("Text copied"));
    EXPECT_TRUE(h.fakes.notifications.notices.isEmpty()) << "the card said it";
    EXPECT_EQ(copyText->text(), QStringLiteral("Copy Text"));
    EXPECT_TRUE(copyText->isEnabled());

    // Two waits follow one another: the notice is shown for its own time, and only when the name
    // is back does the card's usual delay run in full.
    h.fakes.scheduler.advance(CapturePreviewGlassView::noticeDuration);
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(card().thumbnailButton()->shownName(), name);
    h.fakes.scheduler.advance(CapturePreviewGlassView::autoDismissDelay);
    EXPECT_FALSE(cardShown());
    delete menu.data();
}

TEST_F(CapturePreviewGlassViewTest,
       CopyTextFromTheCardFindingNothingSaysSoThereAndKeepsTheClipboard) {
    // Has to be set before the text is read; the outcome of no text is a normal answer and not a
    // failure.
    h.fakes.textRecognizer.answer = {TextRecognizer::Recognition::Outcome::noText, {}, {}};
    h.capture();
    // Set after the capture, so that nothing the capture may copy can replace it. Only the reading
    // is left to change it.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    card().showThumbnailMenu(card().mapToGlobal(card().thumbnailRect().center()));
    QPointer<QMenu> menu = card().thumbnailMenu();
    ASSERT_NE(menu, nullptr);

    menu->actions().value(2)->trigger();
    h.fakes.scheduler.runPending();

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(card().thumbnailButton()->shownName(), QStringLiteral("No text found"));
    EXPECT_TRUE(h.fakes.notifications.notices.isEmpty());
    delete menu.data();
}

TEST_F(CapturePreviewGlassViewTest, CloseAndDeleteTakeTheCardDownAtOnce) {
    h.capture();
    press(close);
    EXPECT_FALSE(cardShown());
    // Looks at the windows on the screen too, since the service could have let go of a panel that
    // was still visible.
    EXPECT_EQ(PreviewHarness::visiblePreviewPanels(), 0);

    h.capture();
    // Kept before the delete, which clears the saved URL.
    const QString file = savedPath();
    press(remove);
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(h.fakes.fileManager.files.contains(file));
    // The result itself stays current; it only loses its file.
    EXPECT_FALSE(h.service.currentResult()->savedURL().has_value());
}

TEST_F(CapturePreviewGlassViewTest, DeleteOfAClipboardOnlyCaptureTouchesNoFileAndCloses) {
    // Must come before the capture, which decides then whether a file is written.
    h.settings.setClipboardOnly(true);
    h.capture();
    // A copy of the whole fake disk, so that a change to any file would show and not only one to
    // the capture's own.
    const auto files = h.fakes.fileManager.files;

    press(remove);

    EXPECT_FALSE(cardShown());
    EXPECT_EQ(h.fakes.fileManager.files, files);
}

// --- Opening in the image viewer ---

TEST_F(CapturePreviewGlassViewTest, ThumbnailOfASavedCaptureOpensItsFile) {
    h.capture();
    const QString file = savedPath();

    clickThumbnail();
    press(open);

    // Clicking the thumbnail and pressing the button are two ways to the same action, so the file
    // is opened twice.
    EXPECT_EQ(h.fakes.workspace.openedFiles, (QStringList{file, file}));
    // A saved capture is opened from where it is; no copy and no preview folder are made for it.
    EXPECT_FALSE(card().temporaryPreviewPath().has_value());
    EXPECT_FALSE(h.fakes.fileManager.directories.contains(previewFolder()));
}

TEST_F(CapturePreviewGlassViewTest, ClipboardOnlyCaptureIsWrittenOnceAsAPreviewPng) {
    h.settings.setClipboardOnly(true);
    h.capture(Qt::darkGreen, QSize(48, 30));
    const QString expected = previewFolder() + QStringLiteral("/") + defaultName + ".png";

    clickThumbnail();

    ASSERT_EQ(h.fakes.workspace.openedFiles, QStringList{expected});
    ASSERT_TRUE(h.fakes.fileManager.files.contains(expected));
    // Decodes the written bytes and checks size and colour, so a file of the right name with the
    // wrong contents fails.
    const QImage written = QImage::fromData(h.fakes.fileManager.files.value(expected), "png");
    EXPECT_EQ(written.size(), QSize(48, 30));
    EXPECT_EQ(written.pixelColor(10, 10), QColor(Qt::darkGreen));

    // A second open hands over the same file without writing it again.
    h.fakes.fileManager.files.remove(expected);
    clickThumbnail();
    EXPECT_EQ(h.fakes.workspace.openedFiles, (QStringList{expected, expected}));
    EXPECT_FALSE(h.fakes.fileManager.files.contains(expected));
}

// Files for the viewer do not pile up: each goes once its capture has left
// the recent list, but not while a newer capture of the same name shows it.
TEST_F(CapturePreviewGlassViewTest, APreviewPngGoesWhenItsCaptureLeavesTheRecentList) {
    h.settings.setClipboardOnly(true);
    const QString expected = previewFolder() + QStringLiteral("/") + defaultName + ".png";
    h.capture(Qt::red);
    clickThumbnail();
    h.capture(Qt::blue);  // the same second: the same name
    clickThumbnail();
    ASSERT_EQ(h.fakes.workspace.openedFiles, (QStringList{expected, expected}));

    // Starts at 1 because the blue capture already fills one place. After the loop blue and the
    // greens fill the list exactly and red has dropped out. With room for 3, that is red, blue,
    // green, green.
    for (qsizetype i = 1; i < RecentCapturesManager::maxCaptures; ++i) {
        h.capture(Qt::green);
    }
    EXPECT_TRUE(h.fakes.fileManager.files.contains(expected)) << "the blue capture still shows it";

    // One more pushes the blue capture out, the last one that used the file.
    h.capture(Qt::green);
    EXPECT_FALSE(h.fakes.fileManager.files.contains(expected));
}

TEST_F(CapturePreviewGlassViewTest, PreviewFileNameNeverLeavesThePreviewFolder) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A name that climbs out of its folder. The view is built directly on this result because the
    // harness's captures get a name from the clock.
    const CaptureResult result(CapturedImage::fromImage(image), std::nullopt,
                               QStringLiteral("../../.config/autostart/x"), QDateTime());
    PreviewHarness& p = h;
    CapturePreviewGlassView view(
        h.service, result, [] {},
        {p.fakes.scheduler, p.fakes.dialogs, p.fakes.workspace, p.fakes.temporaryDirectory,
         p.fakes.fileManager},
        true);

    view.actionButtons().at(open)->click();

    ASSERT_EQ(h.fakes.workspace.openedFiles.size(), 1);
    const QString opened = h.fakes.workspace.openedFiles.first();
    // The folder is compared as an absolute path, so the name may be altered in any way as long as
    // the file lands directly in the preview folder.
    EXPECT_EQ(QFileInfo(opened).absolutePath(), previewFolder());
    EXPECT_TRUE(opened.endsWith(QStringLiteral(".png")));
}

TEST_F(CapturePreviewGlassViewTest, NoPrivateDirectoryMeansNothingOpens) {
    h.settings.setClipboardOnly(true);
    h.capture();
    // Turned off after the capture, so only the writing of the preview file meets the failure.
    h.fakes.temporaryDirectory.available = false;

    clickThumbnail();

    EXPECT_TRUE(h.fakes.workspace.openedFiles.isEmpty());
    EXPECT_TRUE(cardShown()) << "the card stays";
}

// --- Dragging the capture out ---

const QStringList dragTypes{"image/png", "image/tiff", "text/uri-list"};

TEST_F(CapturePreviewGlassViewTest, ADragCarriesThePictureAndTheSavedFile) {
    h.capture(Qt::darkRed, QSize(48, 30));
    const QString file = savedPath();

    const std::unique_ptr<QMimeData> data = card().makeDragData();

    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), dragTypes);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    // The text/uri-list format ends each line with a carriage return and a line feed, and the URL
    // is in its encoded form.
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")),
              QUrl::fromLocalFile(file).toEncoded() + "\r\n");
    // The same bytes as the file's, so a program taking the picture and one taking the file
    // receive the same PNG.
    EXPECT_EQ(data->data(QStringLiteral("image/png")), h.fakes.fileManager.files.value(file));
    EXPECT_FALSE(h.fakes.fileManager.directories.contains(previewFolder()))
        << "a saved capture needs no private copy";
}

// A clipboard-only capture has no file of its own: the drag carries a private
// copy, which lasts as long as the capture is in the recent list.
TEST_F(CapturePreviewGlassViewTest,
       ADragOfAClipboardOnlyCaptureCarriesAPrivateCopyWhileItIsRecent) {
    h.settings.setClipboardOnly(true);
    h.capture(Qt::darkRed, QSize(48, 30));
    // The same place and name as the file written for the image viewer.
    const QString copy = previewFolder() + QStringLiteral("/") + defaultName + ".png";

    const std::unique_ptr<QMimeData> data = card().makeDragData();

    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), dragTypes);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(copy)});
    ASSERT_TRUE(h.fakes.fileManager.files.contains(copy));
    EXPECT_EQ(data->data(QStringLiteral("image/png")), h.fakes.fileManager.files.value(copy));

    // The dragged capture holds one of the places, so it stays through maxCaptures - 1 newer ones
    // and is pushed out by the last.
    for (qsizetype i = 0; i < RecentCapturesManager::maxCaptures; ++i) {
        h.capture(Qt::green, QSize(10, 10));
        // The last round is left out, as that is the one in which the copy has to go.
        if (i + 1 < RecentCapturesManager::maxCaptures) {
            ASSERT_TRUE(h.fakes.fileManager.files.contains(copy)) << "gone too early";
        }
    }
    EXPECT_FALSE(h.fakes.fileManager.files.contains(copy));
}

TEST_F(CapturePreviewGlassViewTest, WithoutAPlaceForAPrivateCopyTheDragCarriesThePictureOnly) {
    h.settings.setClipboardOnly(true);
    h.capture();
    h.fakes.temporaryDirectory.available = false;

    const std::unique_ptr<QMimeData> data = card().makeDragData();

    ASSERT_NE(data, nullptr);
    // The list of files is left out altogether and not offered empty, so a target does not choose
    // a format that has nothing in it.
    EXPECT_EQ(data->formats(), (QStringList{"image/png", "image/tiff"}));
    EXPECT_FALSE(data->data(QStringLiteral("image/png")).isEmpty());
}

struct DragCase {
    const char* name;
    Qt::DropAction drop;
    bool cardStays;
};

class ThumbnailDragTest : public CapturePreviewGlassViewTest,
                          public ::testing::WithParamInterface<DragCase> {
protected:
    // The left button goes down on the thumbnail and the pointer moves far
    // enough for a drag, then the button comes up where it is.
    void dragThumbnail() { pressMoveRelease(QApplication::startDragDistance() + 5); }
};

TEST_P(ThumbnailDragTest, TheCardHoldsStillDuringTheDragAndGoesAfterADrop) {
    h.capture();
    QStringList carried;
    bool dismissedDuringDrag = false;
    // Takes the place of Qt's own drag, which would wait for real pointer input. It is called
    // within the move event, so the locals it refers to are still alive.
    card().setDragRunner([&](QDrag& drag) {
        carried = drag.mimeData()->formats();
        EXPECT_TRUE(card().isDragging());
        // The pointer leaves the card and stays away far longer than the card's delay.
        pointerLeaves();
        // More than twice the 4 s after which a leave would normally close the card.
        h.fakes.scheduler.advance(10s);
        dismissedDuringDrag = !cardShown();
        return GetParam().drop;
    });

    dragThumbnail();

    EXPECT_EQ(carried, dragTypes);
    EXPECT_FALSE(dismissedDuringDrag);
    EXPECT_TRUE(h.fakes.workspace.openedFiles.isEmpty()) << "a drag is no click";
    EXPECT_EQ(cardShown(), GetParam().cardStays);
    // Asked only where the card stays, because card() throws once it is gone.
    if (GetParam().cardStays) {
        EXPECT_FALSE(card().isDragging());
        // Back to the card's own delay once the pointer is away from it.
        h.fakes.scheduler.advance(CapturePreviewGlassView::autoDismissDelay);
        EXPECT_FALSE(cardShown());
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, ThumbnailDragTest,
                         ::testing::Values(DragCase{"DroppedSomewhere", Qt::CopyAction, false},
                                           DragCase{"Abandoned", Qt::IgnoreAction, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A capture from the command line may replace the card while its drag lasts.
TEST_F(CapturePreviewGlassViewTest, ACardTakenDownDuringItsDragLeavesTheDragWhole) {
    h.capture();
    // Turns null once the drag is deleted, which shows its lifetime from outside.
    QPointer<QDrag> running;
    card().setDragRunner([&](QDrag& drag) {
        running = &drag;
        // Closes and deletes the card while its drag is still running. The drag must not be the
        // card's child, or it would be deleted beneath the code that is running it.
        press(close);
        PreviewHarness::deleteTakenDownWindows();
        EXPECT_FALSE(running.isNull()) << "the drag went with the card";
        return Qt::CopyAction;
    });

    // The card is gone when the move returns, so the helper sends no release.
    pressMoveRelease(QApplication::startDragDistance() + 5);

    EXPECT_FALSE(cardShown());
    // The finished drag is deleted through a posted event as well, so it needs this second round.
    PreviewHarness::deleteTakenDownWindows();
    EXPECT_TRUE(running.isNull()) << "the finished drag was kept";
}

TEST_F(CapturePreviewGlassViewTest, APressThatDoesNotMoveFarStaysAClick) {
    h.capture();
    bool dragged = false;
    card().setDragRunner([&](QDrag&) {
        dragged = true;
        return Qt::IgnoreAction;
    });
    // Below the distance at which Qt takes a press for a drag, so the release counts as a click
    // and opens the file.
    pressMoveRelease(1);

    EXPECT_FALSE(dragged);
    EXPECT_EQ(h.fakes.workspace.openedFiles, QStringList{savedPath()});
}

// --- The rename alert ---

TEST_F(CapturePreviewGlassViewTest, RenameAsksWithTheCardsNameAndRenamesTheFile) {
    h.capture();
    // Saving under another name first makes the current file's name differ from the card's, so the
    // check on the field text can tell which of the two is offered.
    h.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Desktop/Copy.png");
    press(saveAs);
    h.fakes.dialogs.textFieldAlertAnswer = QStringLiteral("Bug report");

    press(rename);
    h.fakes.scheduler.runPending();

    ASSERT_EQ(h.fakes.dialogs.textFieldAlerts.size(), 1);
    const Dialogs::TextFieldAlert& alert = h.fakes.dialogs.textFieldAlerts.first();
    EXPECT_EQ(alert.messageText, QStringLiteral("Rename Screenshot"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Enter a new filename."));
    EXPECT_EQ(alert.confirmButtonTitle, QStringLiteral("Rename"));
    EXPECT_EQ(alert.cancelButtonTitle, QStringLiteral("Cancel"));
    EXPECT_EQ(alert.fieldSize, QSize(260, 24));
    EXPECT_EQ(alert.fieldText, defaultName) << "the name the card was shown with";
    // The rename keeps the folder and the extension of the saved copy and replaces only the name.
    EXPECT_EQ(savedPath(), QStringLiteral("/home/user/Desktop/Bug report.png"));
    EXPECT_EQ(card().thumbnailButton()->displayName(), defaultName) << "the label does not change";
    EXPECT_TRUE(cardShown());
    EXPECT_FALSE(card().autoDismissPending());
}

TEST_F(CapturePreviewGlassViewTest, RenamedFromTheCardTheThumbnailOpensTheRenamedFile) {
    h.capture();
    h.fakes.dialogs.textFieldAlertAnswer = QStringLiteral("Renamed");
    press(rename);

    // The card was made with the old path, so it has to find where the capture is now and not open
    // the file it first showed.
    clickThumbnail();

    EXPECT_EQ(h.fakes.workspace.openedFiles,
              QStringList{PreviewHarness::saveFolder + QStringLiteral("/Renamed.png")});
}

TEST_F(CapturePreviewGlassViewTest, RenameCancelledChangesNothing) {
    h.capture();
    const QString file = savedPath();
    const auto files = h.fakes.fileManager.files;

    // No answer was set, so the alert ends as cancelled.
    press(rename);

    EXPECT_EQ(savedPath(), file);
    EXPECT_EQ(h.fakes.fileManager.files, files);
    EXPECT_TRUE(cardShown());
    // Cancelling does not start the delay again; the card waits for the pointer to leave.
    EXPECT_FALSE(card().autoDismissPending());
}

TEST_F(CapturePreviewGlassViewTest, CardReplacedWhileTheAlertIsUpRenamesNothing) {
    h.capture(Qt::red);
    h.fakes.dialogs.textFieldAlertAnswer = QStringLiteral("Meant for the first");
    // The hook runs while the alert is open, inside press(rename). The renaming code therefore
    // returns to a card that may no longer exist.
    h.fakes.dialogs.onTextFieldAlert = [this] {
        h.capture(Qt::blue);
        // The old card is deleted inside the alert's event loop.
        PreviewHarness::deleteTakenDownWindows();
    };
    const auto filesBefore = h.fakes.fileManager.files.keys();

    press(rename);
    h.fakes.scheduler.runPending();

    EXPECT_NE(savedPath().section('/', -1), QStringLiteral("Meant for the first.png"));
    for (const QString& path : h.fakes.fileManager.files.keys()) {
        EXPECT_FALSE(path.contains(QStringLiteral("Meant for the first"))) << path.toStdString();
    }
    // The one added file is the blue capture's own; the red one's is still there under its old
    // name.
    EXPECT_EQ(h.fakes.fileManager.files.size(), filesBefore.size() + 1);
}

TEST_F(CapturePreviewGlassViewTest, CardClosedWhileTheAlertIsUpStillRenames) {
    h.capture();
    h.fakes.dialogs.textFieldAlertAnswer = QStringLiteral("Typed while it closed");
    // Unlike the case before, no newer capture comes in, so the typed name still belongs to the
    // current result and is used.
    h.fakes.dialogs.onTextFieldAlert = [this] {
        // The rename holds the card open, so the pointer has to leave before the delay runs and
        // closes it.
        pointerLeaves();
        h.fakes.scheduler.advance(CapturePreviewGlassView::autoDismissDelay);
        PreviewHarness::deleteTakenDownWindows();
    };

    press(rename);
    h.fakes.scheduler.runPending();

    EXPECT_FALSE(cardShown());
    // Read from the service's current result, which outlives the card.
    EXPECT_EQ(savedPath(),
              PreviewHarness::saveFolder + QStringLiteral("/Typed while it closed.png"));
}

}  // namespace
