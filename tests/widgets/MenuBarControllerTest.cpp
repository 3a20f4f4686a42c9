// The tray menu as the user sees it, read from the real QMenu, and what each
// of its items does.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QTest>

#include "doubles/CaptureServiceHarness.h"
#include "models/EncodedBytesOnDisk.h"
#include "services/MenuBarController.h"
#include "support/CollectedWarnings.h"
#include "views/markup/MarkupCanvas.h"
#include "views/markup/MarkupWindow.h"
#include "views/pin/PinnedCaptureWindow.h"

namespace {

// Bytes kept on disk that have gone since.
struct GoneBytes : EncodedBytesOnDisk {
    std::optional<QByteArray> read() const override { return std::nullopt; }
};

// Runs the real controller and its real QMenu on a harness of fakes. A test usually fills the
// recent captures, triggers a menu action, lets the fake scheduler run the queued work, and then
// reads the fakes or the clipboard. Work that goes through the scheduler does not happen until
// runPending() is called, which lets a test look at the state in between.
class MenuBarControllerTest : public ::testing::Test {
protected:
    ~MenuBarControllerTest() override {
        // The body runs before the members are destroyed, so windows waiting for deletion go while
        // the controller and the harness still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static CapturedImagePointer picture(QSize size, QColor colour = Qt::blue) {
        QImage bitmap(size, QImage::Format_RGB32);
        bitmap.fill(colour);
        return CapturedImage::fromImage(bitmap);
    }

    // Without a URL the result stands for a capture that is on the clipboard only; with one, for a
    // capture saved to that file. The date is fixed, so captures differ only by what the test
    // passes.
    CaptureResult capture(const QString& name, std::optional<QUrl> url = std::nullopt,
                          QSize size = QSize(40, 30)) const {
        return CaptureResult(picture(size), std::move(url), name,
                             QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    }

    // Adds in list order, so the last capture given is the newest and comes first in the menu.
    // Running the scheduler finishes what adding has queued before the test looks.
    void addRecent(const QList<CaptureResult>& captures) {
        for (const CaptureResult& result : captures) {
            harness.recentCaptures.add(result);
        }
        harness.fakes.scheduler.runPending();
    }

    // What the user sees when the menu opens.
    QMenu* openMenu() {
        // Emits the signal a real opening would send, without showing a popup. The controller
        // rebuilds the recent list in answer to it.
        emit controller.menu()->aboutToShow();
        return controller.menu();
    }

    // Opens the menu anew, so the recent list is rebuilt on each call and actions from an earlier
    // call should not be relied on.
    QMenu* recentMenu() {
        for (QAction* item : openMenu()->actions()) {
            // Two items bear this title: a disabled heading and, after it, the item with the
            // submenu. The check for a menu skips the heading.
            if (item->menu() != nullptr && item->text() == MenuBarController::recentCapturesTitle) {
                return item->menu();
            }
        }
        return nullptr;
    }

    // The action titled so in a capture's submenu.
    QAction* recentAction(int captureIndex, const QString& title) {
        // Index 0 is the newest capture. The index must exist in the list, because value() gives a
        // null pointer beyond its end.
        QMenu* captureMenu = recentMenu()->actions().value(captureIndex)->menu();
        for (QAction* item : captureMenu->actions()) {
            if (item->text() == title) {
                return item;
            }
        }
        // Null when no item has the title, which also happens when the title has changed with the
        // state, as "Copy Text" does during a reading.
        return nullptr;
    }

    // The item text holds the title and the shortcut with a tab between them: "Quit
    // Clipwren\tCtrl+Q" gives "Quit Clipwren" here and "Ctrl+Q" below. Without a tab, the whole
    // text is the title and the shortcut is empty.
    static QString title(const QAction* item) { return item->text().section('\t', 0, 0); }
    static QString shownShortcut(const QAction* item) { return item->text().section('\t', 1); }

    // Must stay declared before the controller, which is built from its services: members are
    // constructed in this order and destroyed in reverse.
    CaptureServiceHarness harness;
    MenuBarController controller{MenuBarController::Services{
        harness.service, harness.settings, harness.recentCaptures, harness.clipboardService,
        harness.fakes.fileManager, harness.fakes.dialogs}};
};

TEST_F(MenuBarControllerTest, TheMenuHoldsItsItemsInOrder) {
    struct Row {
        QString title;  // empty for a separator
        QString shortcut;
        bool icon;
        bool enabled;
        // The capture mode an item carries in its data; an empty variant for items that carry
        // none.
        QVariant represented;
        bool submenu;
    };
    // The other tests reach items by their index in this list, separators included: 0 Capture, 3
    // Window, 5 Capture Last Area, 6 Timed Capture, 9 the recent submenu, 11 Settings. Adding or
    // moving a row means changing those indices too.
    const QList<Row> expected{
        {"Capture", "Super+Shift+S", false, true, {}, false},
        {},
        {"Area", "", true, true, QVariant::fromValue(CaptureMode::area), false},
        {"Window", "", true, true, QVariant::fromValue(CaptureMode::window), false},
        {"Full Screen", "", true, true, QVariant::fromValue(CaptureMode::fullScreen), false},
        {"Capture Last Area", "", true, false, {}, false},
        {"Timed Capture", "", true, true, {}, true},
        {},
        {"Recent Captures", "", false, false, {}, false},
        {"Recent Captures", "", false, true, {}, true},
        {},
        {"Settings...", "Ctrl+,", false, true, {}, false},
        {},
        {"Quit Clipwren", "Ctrl+Q", false, true, {}, false},
    };

    const QList<QAction*> items = controller.menu()->actions();
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Counts from 1, so a failure at "item 4" concerns items[3].
        SCOPED_TRACE("item " + std::to_string(i + 1));
        const Row& row = expected[i];
        const QAction* item = items[i];
        EXPECT_EQ(item->isSeparator(), row.title.isEmpty());
        if (item->isSeparator()) {
            continue;
        }
        EXPECT_EQ(title(item), row.title);
        EXPECT_EQ(shownShortcut(item), row.shortcut);
        EXPECT_EQ(!item->icon().isNull(), row.icon);
        EXPECT_EQ(item->isEnabled(), row.enabled);
        EXPECT_EQ(item->data(), row.represented);
        EXPECT_EQ(item->menu() != nullptr, row.submenu);
    }
    // The text after the tab is only what the user reads; the key sequence set on the action is
    // checked separately.
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(items[11]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(items[13]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(MenuBarControllerTest, TheTrayIconShowsTheMarkWithItsTooltipAndTheMenu) {
    const QSystemTrayIcon* icon = controller.statusItem();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->toolTip(), "Clipwren");
    EXPECT_EQ(icon->contextMenu(), controller.menu());
}

TEST_F(MenuBarControllerTest, WithoutCapturesTheRecentListSaysSo) {
    // The submenu is never empty: with no captures it holds one disabled line.
    const QList<QAction*> items = recentMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "No recent captures");
    EXPECT_FALSE(items[0]->isEnabled());
}

TEST_F(MenuBarControllerTest, AClipboardOnlyCaptureOffersOnlyCopyAgain) {
    addRecent({capture("Only on the clipboard")});

    const QList<QAction*> items = recentMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "Only on the clipboard");
    ASSERT_NE(items[0]->menu(), nullptr);
    QStringList titles;
    for (const QAction* item : items[0]->menu()->actions()) {
        titles.append(item->text());
    }
    // With no file behind the capture, the four actions that need only the picture remain, and
    // revealing and deleting are left out.
    EXPECT_EQ(titles, (QStringList{"Copy Again", "Markup…", "Pin", "Copy Text"}));
}

TEST_F(MenuBarControllerTest, FiveSavedCapturesAppearNewestFirstWithTheirPictures) {
    for (int i = 1; i <= 5; ++i) {
        addRecent(
            {capture(QString("Shot %1").arg(i), QUrl::fromLocalFile(QString("/s/%1.png").arg(i)),
                     i == 5 ? QSize(1000, 500) : QSize(40, 30))});
    }

    const QList<QAction*> items = recentMenu()->actions();
    ASSERT_EQ(items.size(), 5);
    QStringList names;
    for (const QAction* item : items) {
        names.append(item->text());
        ASSERT_NE(item->menu(), nullptr);
        QStringList titles;
        for (const QAction* action : item->menu()->actions()) {
            titles.append(action->text());
            // Each action carries its own capture. The type is asserted first because the cast on
            // the stored data is valid only for a CaptureResult.
            ASSERT_EQ(action->data().metaType(), QMetaType::fromType<CaptureResult>());
            EXPECT_EQ(static_cast<const CaptureResult*>(action->data().constData())->displayName(),
                      item->text());
        }
        EXPECT_EQ(titles, (QStringList{"Copy Again", "Markup…", "Pin", "Copy Text",
                                       "Reveal in File Manager", "Delete File"}));
        ASSERT_FALSE(item->icon().availableSizes().isEmpty());
        EXPECT_EQ(item->icon().availableSizes().first().width(),
                  MenuBarController::recentIconWidth);
    }
    EXPECT_EQ(names, (QStringList{"Shot 5", "Shot 4", "Shot 3", "Shot 2", "Shot 1"}));
    // Icons are scaled to a width of 32 with the proportions kept: 1000 by 500 gives a height of
    // 32 * 500 / 1000 = 16, and 40 by 30 gives 32 * 30 / 40 = 24.
    EXPECT_EQ(items[0]->icon().availableSizes().first(), QSize(32, 16));
    EXPECT_EQ(items[1]->icon().availableSizes().first(), QSize(32, 24));
}

TEST_F(MenuBarControllerTest, TheRecentListIsRebuiltEachTimeTheMenuOpens) {
    addRecent({capture("First")});
    ASSERT_EQ(recentMenu()->actions().size(), 1);

    addRecent({capture("Second")});
    // Between openings the submenu keeps what it showed.
    EXPECT_EQ(controller.menu()->actions()[9]->menu()->actions().size(), 1);

    const QList<QAction*> items = recentMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Second");
}

TEST_F(MenuBarControllerTest, CaptureRespectsOnboardingWhileTheModesDoNot) {
    // With onboarding not completed, the general Capture item leaves the service idle, while an
    // item for a given mode starts capturing at once.
    harness.settings.setHasCompletedOnboarding(false);
    controller.menu()->actions()[0]->trigger();
    EXPECT_EQ(harness.service.state().kind(), CaptureState::Kind::idle);

    controller.menu()->actions()[3]->trigger();  // Window
    EXPECT_EQ(harness.service.state().capturingMode(), CaptureMode::window);
}

TEST_F(MenuBarControllerTest, CaptureShowsTheToolbarOnceOnboardingIsComplete) {
    // The harness starts with onboarding completed, so the same item that did nothing above now
    // brings up the toolbar.
    controller.menu()->actions()[0]->trigger();
    EXPECT_EQ(harness.service.state().kind(), CaptureState::Kind::toolbar);
}

TEST_F(MenuBarControllerTest, TimedCaptureShowsTheToolbarWhoseModeWaitsForTheDelay) {
    QMenu* timed = controller.menu()->actions()[6]->menu();
    ASSERT_NE(timed, nullptr);
    QStringList titles;
    for (const QAction* item : timed->actions()) {
        titles.append(item->text());
    }
    ASSERT_EQ(titles, (QStringList{"3 Seconds", "5 Seconds", "10 Seconds"}));

    // The second item, 5 seconds. Choosing it only opens the toolbar; the countdown starts once a
    // mode is selected there.
    timed->actions()[1]->trigger();
    EXPECT_EQ(harness.service.state().kind(), CaptureState::Kind::toolbar);
    harness.service.selectMode(CaptureMode::window);

    EXPECT_EQ(harness.service.state().kind(), CaptureState::Kind::countdown);
    EXPECT_EQ(harness.service.countdownSecondsLeft(), 5);
}

TEST_F(MenuBarControllerTest, CaptureLastAreaIsOfferedOnceThereIsALastArea) {
    QAction* item = controller.menu()->actions()[5];
    ASSERT_EQ(item->text(), MenuBarController::lastAreaTitle);
    EXPECT_FALSE(item->isEnabled());

    // The item is enabled as soon as the setting changes, without the menu being opened again.
    harness.settings.setLastCaptureArea(QRect(10, 20, 30, 40));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    // Capturing begins directly, with no toolbar in between, as the area is already known.
    EXPECT_EQ(harness.service.state().kind(), CaptureState::Kind::capturing);
}

TEST_F(MenuBarControllerTest, ItemsRepresentingSomethingElseDoNothing) {
    QGuiApplication::clipboard()->clear();
    // No data, a number, a string that merely reads like a mode, and a capture. The capture is
    // wrong only for the mode handler.
    const QList<QVariant> wrongValues{QVariant(), QVariant(1), QVariant(QStringLiteral("area")),
                                      QVariant::fromValue(capture("x"))};
    for (const QVariant& value : wrongValues) {
        // typeName() is null for an empty variant, so a word stands in for it in the trace.
        SCOPED_TRACE(value.typeName() ? value.typeName() : "empty");
        QAction item;
        item.setData(value);
        // The capture is left out here, since for these four handlers it is the right type and
        // they would act on it.
        if (value.metaType() != QMetaType::fromType<CaptureResult>()) {
            controller.copyRecent(&item);
            controller.copyTextOfRecent(&item);
            controller.revealRecent(&item);
            controller.deleteRecent(&item);
        }
        controller.handleModeCapture(&item);
    }
    // A handler called without an action must return without touching it.
    controller.handleModeCapture(nullptr);
    controller.copyRecent(nullptr);
    controller.copyTextOfRecent(nullptr);
    // Anything a handler had wrongly queued would run now and show up in the checks below.
    harness.fakes.scheduler.runPending();

    EXPECT_EQ(harness.service.state().kind(), CaptureState::Kind::idle);
    EXPECT_TRUE(harness.fakes.textRecognizer.picturesRead.isEmpty());
    EXPECT_TRUE(harness.fakes.workspace.revealedFiles.isEmpty());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // The clipboard was cleared at the start, so a PNG here could only have come from a copy. No
    // data at all is just as good.
    EXPECT_TRUE(clipboard == nullptr || !clipboard->hasFormat("image/png"));
}

TEST_F(MenuBarControllerTest, CopyAgainCopiesTheHeldPictureEvenWhenItsFileIsGone) {
    const CaptureResult saved = capture("Saved", QUrl::fromLocalFile("/gone/Saved.png"));
    addRecent({saved});
    // Overwrites the clipboard first, so that a PNG found afterwards must come from the click.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    recentAction(0, "Copy Again")->trigger();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Compared byte for byte: the held encoding is put on the clipboard as it is, with no need for
    // the file.
    EXPECT_EQ(data->data("image/png"), saved.image()->encoded());
}

TEST_F(MenuBarControllerTest, PinShowsTheCaptureOverTheOtherWindows) {
    addRecent({capture("Pinned", std::nullopt, QSize(120, 80))});

    recentAction(0, "Pin")->trigger();

    const QList<PinnedCaptureWindow*> pins = harness.service.pins();
    ASSERT_EQ(pins.size(), 1);
    EXPECT_TRUE(pins.first()->isVisible());
    EXPECT_EQ(pins.first()->windowTitle(), "Clipwren Pin");
    EXPECT_TRUE(pins.first()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(pins.first()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // (60, 40) is the middle of the 120 by 80 picture, which capture() fills with blue.
    EXPECT_EQ(pins.first()->grab().toImage().pixelColor(60, 40), QColor(Qt::blue));
    pins.first()->close();
}

TEST_F(MenuBarControllerTest, APictureThatCanNoLongerBeReadIsNotPinnedAndSaysSo) {
    // Added by hand instead of through capture(), because the picture's bytes must lie with
    // GoneBytes, whose read() yields nothing.
    harness.recentCaptures.add(
        CaptureResult(picture(QSize(40, 30))->withBytesOnDisk(std::make_shared<GoneBytes>()),
                      std::nullopt, QStringLiteral("Gone"), QDateTime(QDate(2026, 12, 15), {})));
    harness.fakes.scheduler.runPending();

    recentAction(0, "Pin")->trigger();

    EXPECT_TRUE(harness.service.pins().isEmpty());
    // The failure is told in one notice, and no empty pin is left behind.
    ASSERT_EQ(harness.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(harness.fakes.notifications.notices.first().summary, "Screenshot not pinned");
}

TEST_F(MenuBarControllerTest, RevealShowsTheCapturesFile) {
    addRecent({capture("Saved", QUrl::fromLocalFile("/home/user/Saved.png"))});

    recentAction(0, "Reveal in File Manager")->trigger();

    // The capture holds a file URL, while the workspace is given the plain local path.
    EXPECT_EQ(harness.fakes.workspace.revealedFiles, QStringList{"/home/user/Saved.png"});
}

TEST_F(MenuBarControllerTest, DeleteFileRemovesTheFileAndTheEntryButNotTheCurrentResult) {
    harness.fakes.fileManager.files.insert("/home/user/Kept.png", "kept");
    harness.fakes.fileManager.files.insert("/home/user/Saved.png", "png");
    // "Saved" is added last, so it is entry 0, the one deleted below; "Kept" shows that its
    // neighbour stays untouched.
    addRecent({capture("Kept", QUrl::fromLocalFile("/home/user/Kept.png")),
               capture("Saved", QUrl::fromLocalFile("/home/user/Saved.png"))});

    recentAction(0, "Delete File")->trigger();
    harness.fakes.scheduler.runPending();

    EXPECT_FALSE(harness.fakes.fileManager.files.contains("/home/user/Saved.png"));
    // The fake trash is keyed by the path the file had, so this shows the file was moved there and
    // not erased.
    EXPECT_EQ(harness.fakes.fileManager.trash.keys(), QStringList{"/home/user/Saved.png"})
        << "it can be restored from the trash";
    EXPECT_TRUE(harness.fakes.fileManager.files.contains("/home/user/Kept.png"));
    ASSERT_EQ(harness.recentCaptures.recentCaptures().size(), 1);
    EXPECT_EQ(harness.recentCaptures.recentCaptures().first().displayName(), "Kept");
}

TEST_F(MenuBarControllerTest, DeleteFileThatNoTrashTakesKeepsTheFileButTakesTheEntryOff) {
    harness.fakes.fileManager.files.insert("/home/user/Saved.png", "png");
    // The file manager now refuses to move anything to the trash. The file must not be erased
    // instead, yet its entry still leaves the list.
    harness.fakes.fileManager.refuseTrash = true;
    addRecent({capture("Saved", QUrl::fromLocalFile("/home/user/Saved.png"))});

    recentAction(0, "Delete File")->trigger();
    harness.fakes.scheduler.runPending();

    EXPECT_TRUE(harness.fakes.fileManager.files.contains("/home/user/Saved.png"));
    EXPECT_TRUE(harness.recentCaptures.recentCaptures().isEmpty());
}

TEST_F(MenuBarControllerTest, DeleteFileOfAFileAlreadyGoneStillTakesTheEntryOff) {
    // No file is put into the fake file manager for this path, so the deletion finds nothing to
    // move.
    addRecent({capture("Gone", QUrl::fromLocalFile("/home/user/Gone.png"))});

    recentAction(0, "Delete File")->trigger();
    harness.fakes.scheduler.runPending();

    EXPECT_TRUE(harness.recentCaptures.recentCaptures().isEmpty());
}

TEST_F(MenuBarControllerTest, SettingsOpensOneWindowAndANewOneAfterItWasClosed) {
    controller.openSettings();
    // A QPointer turns null when the window is destroyed, which is how the check after closing can
    // tell a freed window from a hidden one.
    QPointer<QWidget> first = controller.settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Clipwren Settings");
    EXPECT_EQ(first->size(), QSize(480, 440));

    // The Settings item, index 11, must bring back the window that is already open.
    controller.menu()->actions()[11]->trigger();
    EXPECT_EQ(controller.settingsWindow(), first) << "a second window opened";

    first->close();
    // Carries out the deferred deletion that closing has posted, as no event loop is running to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first, nullptr) << "a closed settings window lives on";

    controller.openSettings();
    // Fails if the controller still held on to the window that was freed.
    ASSERT_NE(controller.settingsWindow(), nullptr);
    EXPECT_TRUE(controller.settingsWindow()->isVisible());
}

TEST_F(MenuBarControllerTest, QuitTakesTheIconOutOfTheTray) {
    // Shown first, so that an invisible icon afterwards is the work of quitApp().
    controller.statusItem()->show();
    controller.quitApp();
    EXPECT_FALSE(controller.statusItem()->isVisible());
}

TEST_F(MenuBarControllerTest, QuitAsksAboutMarksNotSavedAndACancelKeepsClipwren) {
    addRecent({capture("Marked", std::nullopt, QSize(120, 80))});
    recentAction(0, "Markup…")->trigger();
    ASSERT_EQ(harness.service.markupWindows().size(), 1);
    MarkupWindow* window = harness.service.markupWindows().first();
    EXPECT_TRUE(window->isVisible());
    // A step badge: one click of the step tool.
    window->setTool(MarkupTool::step);
    auto* canvas = window->findChild<MarkupCanvas*>();
    ASSERT_NE(canvas, nullptr);
    // toCanvas() turns the picture point (60, 40), its middle, into canvas coordinates, so the
    // click lands on the picture at any zoom.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toCanvas({60, 40}).toPoint());
    // Without a modified history, quitting would have nothing to ask about and the rest of the
    // test would be empty.
    ASSERT_TRUE(window->history().isModified());
    controller.statusItem()->show();

    // The number is the answer the fake dialog gives. 2 is Cancel: the quit stops, and both the
    // markup window and the tray icon stay.
    harness.fakes.dialogs.questionAnswers = {2};
    controller.quitApp();
    ASSERT_EQ(harness.fakes.dialogs.questions.size(), 1);
    EXPECT_TRUE(harness.fakes.dialogs.questions.first().messageText.contains("Marked"));
    EXPECT_TRUE(window->isVisible()) << "the marks were closed on a Cancel";
    EXPECT_TRUE(controller.statusItem()->isVisible()) << "Clipwren quit on a Cancel";

    // Answer 1 lets the markup window close, and the quit then goes through to hiding the icon.
    harness.fakes.dialogs.questionAnswers = {1};
    controller.quitApp();
    EXPECT_FALSE(controller.statusItem()->isVisible());
    EXPECT_TRUE(harness.service.markupWindows().isEmpty());
}

// --- Copy Text -------------------------------------------------------------

TEST_F(MenuBarControllerTest, CopyTextPutsTheCapturesTextOnTheClipboardAndSaysSo) {
    harness.fakes.textRecognizer.answer.text = QStringLiteral(
        "Quarterly results\nRevenue grew by twelve percent over the last three "
        "months of the year");
    addRecent({capture("Report", std::nullopt, QSize(300, 200))});
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    recentAction(0, "Copy Text")->trigger();

    // Reading is under way: the tray says so and the item waits.
    EXPECT_EQ(controller.statusItem()->toolTip(), QStringLiteral("Clipwren: reading text…"));
    // The lookup opens the menu again, so the rebuilt submenu shows the item under its waiting
    // title, disabled so that the reading cannot be started twice from it.
    QAction* reading = recentAction(0, "Reading Text…");
    ASSERT_NE(reading, nullptr);
    EXPECT_FALSE(reading->isEnabled());
    // Nothing is copied until the recognizer has answered, so the old text is still there.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("something else"));

    // The reading itself happens here, in the queued work.
    harness.fakes.scheduler.runPending();

    EXPECT_EQ(harness.fakes.textRecognizer.picturesRead, QList<QSize>{QSize(300, 200)});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), harness.fakes.textRecognizer.answer.text);
    ASSERT_EQ(harness.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(harness.fakes.notifications.notices[0].summary, QStringLiteral("Text copied"));
    // The clipboard gets the full text with its line break, while the notice shows a preview: the
    // break becomes a space and the text is cut at a word, before "last", with an ellipsis.
    EXPECT_EQ(harness.fakes.notifications.notices[0].body,
              QStringLiteral("Quarterly results Revenue grew by twelve percent over the…"));
    EXPECT_EQ(controller.statusItem()->toolTip(), QStringLiteral("Clipwren"));
    // Once the reading is done, the item has its old title back and can be used again.
    EXPECT_TRUE(recentAction(0, "Copy Text")->isEnabled());
}

TEST_F(MenuBarControllerTest, CopyTextReadsAPictureKeptOnDisk) {
    addRecent({capture("Kept", std::nullopt, QSize(90, 60))});
    const CaptureResult kept = harness.recentCaptures.recentCaptures().first();
    const QByteArray bytes = kept.image()->encoded();
    // Swaps the picture of the same entry, found by its id, for one whose bytes lie in the fake
    // store.
    harness.recentCaptures.replaceImage(
        kept.id(), kept.image()->withBytesOnDisk(harness.fakes.captureBytesStore.keep(bytes)));
    harness.fakes.scheduler.runPending();
    // Makes sure the bytes are really out of memory; otherwise the reading would not have to fetch
    // them from the store.
    ASSERT_FALSE(harness.recentCaptures.recentCaptures().first().image()->holdsBytesInMemory());

    recentAction(0, "Copy Text")->trigger();
    harness.fakes.scheduler.runPending();

    EXPECT_EQ(harness.fakes.textRecognizer.picturesRead, QList<QSize>{QSize(90, 60)});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), harness.fakes.textRecognizer.answer.text);
}

// One answer of the recognizer that yields no text, with the words expected to follow from it.
struct NoTextCase {
    const char* name;
    TextRecognizer::Recognition answer;
    // What the notice says, and the line on stderr.
    const char* summary;
    const char* body;
    const char* logged;
};

// Joins the fixture above with a test parameter, so a test has both the harness and GetParam().
class CopyTextWithoutTextTest : public MenuBarControllerTest,
                                public ::testing::WithParamInterface<NoTextCase> {};

TEST_P(CopyTextWithoutTextTest, LeavesTheClipboardAsItWasAndSaysWhy) {
    harness.fakes.textRecognizer.answer = GetParam().answer;
    // The name "Blank" is quoted in the expected texts of the cases below, so they must change
    // together.
    addRecent({capture("Blank")});
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Created right before the click, so that the lines compared at the end are those of the copy;
    // exactly one is expected.
    CollectedWarnings warnings;

    recentAction(0, "Copy Text")->trigger();
    harness.fakes.scheduler.runPending();

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    ASSERT_EQ(harness.fakes.notifications.notices.size(), 1);
    // The expected strings contain curly quotes, so they are decoded as UTF-8.
    EXPECT_EQ(harness.fakes.notifications.notices[0].summary,
              QString::fromUtf8(GetParam().summary));
    EXPECT_EQ(harness.fakes.notifications.notices[0].body, QString::fromUtf8(GetParam().body));
    EXPECT_EQ(warnings.lines(), QStringList{QString::fromUtf8(GetParam().logged)});
}

// Two outcomes: a reading that found nothing, and one that failed. For the failure, the
// recognizer's third field, the advice to the user, is appended to the sentence about the capture
// in both the notice and the log. The name given to each case becomes part of the test's name, so
// it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, CopyTextWithoutTextTest,
    ::testing::Values(
        NoTextCase{"NoText",
                   {TextRecognizer::Recognition::Outcome::noText, {}, {}},
                   "No text found",
                   "Clipwren found no text in “Blank”; the clipboard is as it was.",
                   "Clipwren: no text found in “Blank”"},
        NoTextCase{"NoLanguageData",
                   {TextRecognizer::Recognition::Outcome::failed,
                    {},
                    QStringLiteral("Install tesseract-ocr-eng.")},
                   "Text not copied",
                   "The text of “Blank” could not be read. Install tesseract-ocr-eng.",
                   "Clipwren: The text of “Blank” could not be read. Install tesseract-ocr-eng."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
