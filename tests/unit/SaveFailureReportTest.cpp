/*
 * Checks what the user is told when a screenshot cannot be written. Each test drives a preview
 * harness with fake platform services, makes the fake file manager refuse writes or lack a folder,
 * and then takes a capture or calls Save As. The outcome is read from the collected warning lines
 * and the recorded desktop notices, whose action the tests call directly as a click would. Further
 * checks cover what a failure must leave alone: the clipboard, the recent list and the current
 * result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "doubles/PreviewHarness.h"
#include "services/RecentCapturesManager.h"
#include "support/CollectedWarnings.h"

namespace {

const QString saveFolder = PreviewHarness::saveFolder;

class SaveFailureReportTest : public ::testing::Test {
protected:
    SaveFailureReportTest() { h.settings.setCaptureSound(true); }
    // Also runs after an ASSERT has ended a test early. The harness still exists at this point,
    // because members are destroyed after the destructor body.
    ~SaveFailureReportTest() override { PreviewHarness::deleteTakenDownWindows(); }

    const QList<Notifications::Notice>& notices() const { return h.fakes.notifications.notices; }

    PreviewHarness h;
    CollectedWarnings warnings;
};

TEST_F(SaveFailureReportTest, AFailedSaveIsToldOnStderrAndTheDesktopAndEverythingElseStays) {
    struct Case {
        const char* name;
        std::function<void(PreviewHarness&)> arrange;
        // The folder the report must name, or empty if there was no folder to try.
        QString folder;
        QString reason;
    };
    const QString chosen = QStringLiteral("/media/stick/Shots");
    const Case cases[] = {
        {"full disk",
         [](PreviewHarness& p) {
             // The save goes to the default folder, and only the write itself fails.
             p.fakes.fileManager.failWrites = true;
             p.fakes.fileManager.failureReason = QStringLiteral("No space left on device");
         },
         saveFolder, QStringLiteral("No space left on device")},
        {"read-only folder",
         [chosen](PreviewHarness& p) {
             // The folder has to exist first, so that the refusal comes from its being read-only
             // and not from its absence.
             p.fakes.fileManager.createDirectory(chosen);
             p.fakes.fileManager.readOnlyDirectories.insert(chosen);
             p.fakes.fileManager.failureReason = QStringLiteral("Read-only file system");
             p.settings.setSaveFolderURL(QUrl::fromLocalFile(chosen));
         },
         chosen, QStringLiteral("Read-only file system")},
        {"chosen folder removed",
         [chosen](PreviewHarness& p) {
             // Write failures are not switched on here. The chosen folder is never created in the
             // fake, and the save must neither create it nor fall back to the Desktop.
             p.fakes.fileManager.failureReason = QStringLiteral("No such file or directory");
             p.settings.setSaveFolderURL(QUrl::fromLocalFile(chosen));
         },
         chosen, QStringLiteral("No such file or directory")},
        {"no Desktop at all", [](PreviewHarness& p) { p.fakes.fileManager.desktop.reset(); },
         QString(), QStringLiteral("there is no Desktop folder to save into")},
    };
    for (const Case& c : cases) {
        // A new harness per case, so that the counts of notices and sounds below start from zero
        // and no fault carries over.
        PreviewHarness fresh;
        fresh.settings.setCaptureSound(true);
        c.arrange(fresh);
        // Started after the arrangement, so it holds only what the capture itself reports.
        CollectedWarnings log;

        fresh.capture();

        // Nothing else changes: the picture is pasteable, listed, previewed, and sounded.
        const CaptureResult& result = *fresh.service.currentResult();
        EXPECT_FALSE(result.savedURL().has_value()) << c.name;
        EXPECT_EQ(fresh.recentCaptures.recentCaptures().first().id(), result.id()) << c.name;
        EXPECT_NE(fresh.card(), nullptr) << c.name;
        EXPECT_EQ(fresh.fakes.systemSounds.played, QStringList{"Tink"}) << c.name;
        EXPECT_TRUE(fresh.clipboardService.holds(result.image())) << c.name;

        // The wording depends on the folder. A read-only folder gives "not saved in
        // /media/stick/Shots: Read-only file system", while a missing Desktop gives only the
        // reason.
        const QString line =
            c.folder.isEmpty()
                ? QStringLiteral("Clipwren: the screenshot was not saved: %1").arg(c.reason)
                : QStringLiteral("Clipwren: the screenshot was not saved in %1: %2")
                      .arg(c.folder, c.reason);
        // Comparing the whole list also proves that the failure is reported once.
        EXPECT_EQ(log.lines(), QStringList{line}) << c.name;

        // Must be an ASSERT, since first() on an empty list is not allowed.
        ASSERT_EQ(fresh.fakes.notifications.notices.size(), 1) << c.name;
        const Notifications::Notice& notice = fresh.fakes.notifications.notices.first();
        EXPECT_EQ(notice.summary, QStringLiteral("Screenshot not saved")) << c.name;
        EXPECT_TRUE(notice.body.contains(c.reason)) << c.name << notice.body.toStdString();
        EXPECT_TRUE(c.folder.isEmpty() || notice.body.contains(c.folder)) << c.name;
        EXPECT_TRUE(notice.body.endsWith(QStringLiteral("It is on the clipboard.")))
            << c.name << notice.body.toStdString();
        EXPECT_EQ(notice.actionLabel, QStringLiteral("Save As…")) << c.name;
        // Clears this case's windows while its harness is still alive, before the next case builds
        // its own.
        PreviewHarness::deleteTakenDownWindows();
    }
}

TEST_F(SaveFailureReportTest, SavesThatWriteOrAreNotAskedForAreNotReported) {
    h.capture();
    ASSERT_TRUE(h.service.currentResult()->savedURL().has_value());

    // With this setting the capture goes to the clipboard only, so a missing file is no failure.
    h.settings.setClipboardOnly(true);
    h.capture(Qt::yellow);

    h.service.saveAs();  // the panel cancelled
    // Lets queued work finish, so that a late report would be seen by the checks below.
    h.fakes.scheduler.runPending();

    EXPECT_TRUE(notices().isEmpty());
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

TEST_F(SaveFailureReportTest, TheNoticesActionSavesTheCaptureThatWasNotSavedEvenAfterANewerOne) {
    h.fakes.fileManager.failWrites = true;
    h.capture(Qt::red);
    const CaptureResult unsaved = *h.service.currentResult();
    ASSERT_EQ(notices().size(), 1);
    // Writes work again before the second capture, so that one is saved and becomes the current
    // result, and no second notice appears.
    h.fakes.fileManager.failWrites = false;
    h.capture(Qt::blue);
    // The fake refuses to write into a folder it does not know, so the panel's target folder must
    // exist.
    h.fakes.fileManager.directories.insert(QStringLiteral("/home/user/Pictures"));
    h.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Pictures/Rescued.png");

    notices().first().onAction();
    // The file and name in the recent list are updated through the queue and would still be the
    // old ones without this.
    h.fakes.scheduler.runPending();

    ASSERT_EQ(h.fakes.dialogs.savePanelRequests.size(), 1);
    EXPECT_EQ(h.fakes.dialogs.savePanelRequests.first().suggestedFileName,
              unsaved.displayName() + QStringLiteral(".png"));
    const QList<CaptureResult>& recent = h.recentCaptures.recentCaptures();
    ASSERT_EQ(recent.size(), 2);
    // The newer capture is at index 0, so the rescued one is at index 1: saving it updates its
    // entry without moving it.
    EXPECT_EQ(recent.at(1).id(), unsaved.id());
    EXPECT_EQ(recent.at(1).savedURL(),
              QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/Rescued.png")));
    // The entry takes its name from the file chosen in the panel, without the extension.
    EXPECT_EQ(recent.at(1).displayName(), QStringLiteral("Rescued"));
    EXPECT_NE(h.service.currentResult()->id(), unsaved.id()) << "the newer capture stays current";
    EXPECT_TRUE(
        h.fakes.fileManager.files.contains(QStringLiteral("/home/user/Pictures/Rescued.png")));
}

// A server may keep notices for hours: they must not keep the picture alive
// once the recent list has let it go, and a late Save As says it has gone.
TEST_F(SaveFailureReportTest, ANoticeKeepsNoPictureAndSaysSoOnceTheCaptureHasGone) {
    h.fakes.fileManager.failWrites = true;
    h.capture(Qt::red);
    // A weak pointer watches the picture without keeping it alive itself.
    const std::weak_ptr<const CapturedImage> picture = h.service.currentResult()->image();
    ASSERT_EQ(notices().size(), 1);
    // The red capture plus this many newer ones is one more than the list keeps, so the red one,
    // being oldest, is dropped.
    for (qsizetype i = 0; i < RecentCapturesManager::maxCaptures; ++i) {
        h.capture(Qt::blue);
    }
    // Windows that are closed but not yet deleted could still hold the picture, so they must go
    // before the expiry check.
    PreviewHarness::deleteTakenDownWindows();
    // The blue captures failed as well and left notices of their own, hence a count taken here and
    // not a fixed number.
    const qsizetype noticesBefore = notices().size();
    // Drops the lines about those failures, so that only the late Save As is left to compare.
    warnings.lines().clear();

    EXPECT_TRUE(picture.expired()) << "a notice still holds the picture";

    notices().first().onAction();
    h.fakes.scheduler.runPending();

    EXPECT_TRUE(h.fakes.dialogs.savePanelRequests.isEmpty());
    ASSERT_EQ(notices().size(), noticesBefore + 1);
    EXPECT_EQ(notices().last().summary, QStringLiteral("Screenshot no longer available"));
    // There is nothing left to save, so this notice offers no action.
    EXPECT_TRUE(notices().last().actionLabel.isEmpty());
    EXPECT_EQ(warnings.lines(),
              QStringList{QStringLiteral("Clipwren: the screenshot is no longer among the recent "
                                         "captures and cannot be saved")});
}

TEST_F(SaveFailureReportTest, AFailedSaveAsIsToldWithItsFolderAndOnlyTrueWordsAboutTheClipboard) {
    h.capture();
    // The folder "/home/user/Gone" is never created, so both attempts fail at the write and not at
    // the panel.
    h.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Gone/Copy.png");
    h.fakes.fileManager.failureReason = QStringLiteral("No such file or directory");

    h.service.saveAs();
    // Replaces the picture on the clipboard between the two attempts. The second notice must
    // therefore leave out the clipboard sentence.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied since"));
    h.service.saveAs();

    EXPECT_EQ(warnings.lines(),
              QStringList(2, QStringLiteral("Clipwren: the screenshot was not saved in "
                                            "/home/user/Gone: No such file or directory")));
    ASSERT_EQ(notices().size(), 2);
    EXPECT_EQ(notices().at(0).body,
              QStringLiteral("It could not be written to /home/user/Gone: No such file or "
                             "directory. It is on the clipboard."));
    EXPECT_EQ(notices().at(1).body, QStringLiteral("It could not be written to /home/user/Gone: "
                                                   "No such file or directory."));
    EXPECT_TRUE(h.service.currentResult()->savedURL().has_value()) << "the first file stays";
}

}  // namespace
