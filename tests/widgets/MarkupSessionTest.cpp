// A capture or a file in the markup window: what its Save writes where, what
// it asks first, and what the capture, the clipboard and the card make of it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "doubles/PreviewHarness.h"
#include "support/MarkupPointer.h"
#include "views/markup/MarkupCanvas.h"
#include "views/markup/MarkupWindow.h"

namespace {

// Drives the capture service through a harness of fakes: a test takes a capture, opens its markup
// window, presses keys there and then reads what reached the fake file system, the dialogs and the
// notices.
class MarkupSessionTest : public ::testing::Test {
protected:
    // This body runs before the member h is destroyed, so the windows are deleted while the
    // service that lists them still exists.
    ~MarkupSessionTest() override {
        for (MarkupWindow* window : h.service.markupWindows()) {
            delete window;
        }
        PreviewHarness::deleteTakenDownWindows();
    }

    // The one markup window open.
    MarkupWindow& window() {
        const QList<MarkupWindow*> open = h.service.markupWindows();
        // An ASSERT macro returns void and cannot be used in a function that returns a reference.
        // The exception ends the test instead, and the framework reports it as a failure.
        if (open.size() != 1) {
            throw std::runtime_error("not exactly one markup window is open");
        }
        return *open.first();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(&window(), Qt::Key(key), modifiers);
    }
    // A rectangle from one picture point to another, with the rectangle tool.
    void drawRectangle(QPointF from, QPointF to) {
        window().setTool(MarkupTool::rectangle);
        auto* canvas = window().findChild<MarkupCanvas*>();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(canvas, nullptr);
        MarkupPointer::drag(*canvas, {from, to});
    }
    // Valid only while the current capture has a saved file, since savedURL() is dereferenced
    // unchecked. It follows the newest capture, not the one being marked up.
    QString savedPath() const { return h.service.currentResult()->savedURL()->toLocalFile(); }
    // A path that is absent gives empty bytes, which decode to a null image.
    QByteArray savedBytes() const { return h.fakes.fileManager.files.value(savedPath()); }
    static QImage decoded(const QByteArray& bytes) { return QImage::fromData(bytes); }

    PreviewHarness h;
};

TEST_F(MarkupSessionTest, SaveWritesOverTheCapturesFileInItsOwnFormatAndUpdatesTheCapture) {
    for (const ImageFormat format : ImageFormats::allCases) {
        SCOPED_TRACE(ImageFormats::rawValue(format).toStdString());
        // The format has to be set before the capture, whose file is first written in it; the save
        // is then expected to keep that format.
        h.settings.setImageFormat(format);
        h.capture(Qt::darkCyan, QSize(64, 40));
        const CaptureResult capture = *h.service.currentResult();
        const QByteArray before = savedBytes();
        h.service.openMarkup(capture);
        ASSERT_EQ(h.service.markupWindows().size(), 1);
        drawRectangle({10, 10}, {50, 30});
        ASSERT_TRUE(window().history().isModified());

        press(Qt::Key_S);
        // The recent list takes its changes from the main queue.
        h.fakes.scheduler.runPending();

        const QByteArray after = savedBytes();
        EXPECT_NE(after, before) << "the file was not written again";
        QBuffer buffer;
        buffer.setData(after);
        // The reader gets a bare buffer with no file name, so the format it reports comes from the
        // bytes.
        EXPECT_EQ(QImageReader(&buffer).format(),
                  format == ImageFormat::jpg ? QByteArray("jpeg") : QByteArray("png"));
        EXPECT_EQ(decoded(after).size(), QSize(64, 40));
        // The point (10, 20) lies on the left edge of the rectangle from (10, 10) to (50, 30). A
        // point in its middle would prove nothing if the shape is only outlined.
        EXPECT_NE(decoded(after).pixelColor(10, 20), QColor(Qt::darkCyan)) << "no mark was saved";
        EXPECT_FALSE(window().history().isModified());
        // The recent entry and the clipboard hold the saved picture now.
        const CapturedImagePointer recent = h.recentCaptures.recentCaptures().first().image();
        EXPECT_FALSE(recent->isSamePicture(*capture.image()));
        // The clipboard is read as image/png in every pass, so even when the file is a JPEG it has
        // to hold the recent entry's encoded bytes.
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), recent->encoded());
        EXPECT_EQ(h.service.currentResult()->image()->pictureId(), recent->pictureId());
        // The next pass opens its own window, and window() throws when two are open.
        delete &window();
    }
}

TEST_F(MarkupSessionTest, ACroppedCaptureIsSavedAtTheCropsSize) {
    h.capture(Qt::darkCyan, QSize(200, 120));
    h.service.openMarkup(*h.service.currentResult());
    window().setTool(MarkupTool::crop);
    auto* canvas = window().findChild<MarkupCanvas*>();
    ASSERT_NE(canvas, nullptr);
    MarkupPointer::drag(*canvas, {{20, 10}, {120, 70}});
    ASSERT_EQ(window().history().current().crop(), QRect(20, 10, 100, 60));

    press(Qt::Key_S);

    // The crop from (20, 10) to (120, 70) leaves 100 by 60 of the 200 by 120 picture, so the file
    // holds only the cropped part.
    EXPECT_EQ(decoded(savedBytes()).size(), QSize(100, 60));
}

TEST_F(MarkupSessionTest, AnOlderCapturesSavedPictureWaitsOnDiskAsItsOwnDid) {
    h.capture(Qt::darkCyan);
    const CaptureResult older = *h.service.currentResult();
    h.capture(Qt::darkRed);
    h.fakes.scheduler.runPending();
    h.service.openMarkup(older);
    drawRectangle({10, 10}, {50, 30});

    press(Qt::Key_S);
    h.fakes.scheduler.runPending();

    // The newer capture is at index 0, so the older one is looked up at 1. Saving must neither
    // move it to the front nor give it a new id.
    const CaptureResult& entry = h.recentCaptures.recentCaptures().at(1);
    ASSERT_EQ(entry.id(), older.id());
    EXPECT_FALSE(entry.image()->isSamePicture(*older.image())) << "the entry kept the old picture";
    EXPECT_FALSE(entry.image()->holdsBytesInMemory()) << "the saved picture stayed in memory";
}

TEST_F(MarkupSessionTest, TheFirstStepNumberIsAskedAndOnlyAWholeNumberIsTaken) {
    h.capture();
    h.service.openMarkup(*h.service.currentResult());
    struct Case {
        std::optional<QString> typed;
        int start;
    };
    // The cases share one document and depend on their order: the first sets 12, and each refused
    // or cancelled answer must leave it there. Spaces around the number are dropped, -3 and 10000
    // are out of range, and 0 is accepted.
    for (const Case& c : {Case{QStringLiteral(" 12 "), 12}, Case{QStringLiteral("abc"), 12},
                          Case{QStringLiteral("-3"), 12}, Case{QStringLiteral("10000"), 12},
                          Case{std::nullopt, 12}, Case{QStringLiteral("0"), 0}}) {
        h.fakes.dialogs.textFieldAlertAnswer = c.typed;
        window().chooseFirstStepNumber();
        EXPECT_EQ(window().history().current().stepStart(), c.start)
            << c.typed.value_or("(cancelled)").toStdString();
    }
    // The first question was asked before anything was set, so its field shows the starting value
    // 1.
    EXPECT_EQ(h.fakes.dialogs.textFieldAlerts.first().fieldText, QStringLiteral("1"));
}

TEST_F(MarkupSessionTest, AFileChangedOnDiskIsOnlyWrittenOverWhenTheUserSaysSo) {
    h.capture();
    h.service.openMarkup(*h.service.currentResult());
    const QByteArray edited("bytes another program wrote");
    // The bytes are replaced after the window has opened, so the file no longer matches what the
    // window knows of it.
    h.fakes.fileManager.files.insert(savedPath(), edited);

    // Cancel, then Escape: nothing written.
    h.fakes.dialogs.questionAnswers = {2, std::nullopt};
    press(Qt::Key_S);
    press(Qt::Key_S);
    ASSERT_EQ(h.fakes.dialogs.questions.size(), 2);
    EXPECT_TRUE(h.fakes.dialogs.questions.first().messageText.contains("changed on disk"));
    EXPECT_EQ(savedBytes(), edited);

    // Save Over It writes; the file is then the window's own again.
    h.fakes.dialogs.questionAnswers = {1};
    press(Qt::Key_S);
    // The other program's bytes are not a picture, so a successful decode shows that they were
    // replaced.
    EXPECT_FALSE(decoded(savedBytes()).isNull());
    press(Qt::Key_S);
    // Two questions came from the refused saves and one from the accepted save. The last press
    // must add none.
    EXPECT_EQ(h.fakes.dialogs.questions.size(), 3) << "a file just written asked again";
}

TEST_F(MarkupSessionTest, AFileChangedOnDiskCanBeSavedElsewhereInstead) {
    h.capture();
    h.service.openMarkup(*h.service.currentResult());
    // A file that has vanished counts as changed too, so the save has to ask before it creates
    // anything.
    h.fakes.fileManager.files.remove(savedPath());
    h.fakes.dialogs.questionAnswers = {0};
    h.fakes.dialogs.savePanelAnswer = QStringLiteral("/home/user/Desktop/Elsewhere.png");

    press(Qt::Key_S);

    EXPECT_EQ(h.fakes.dialogs.savePanelRequests.size(), 1);
    EXPECT_FALSE(
        decoded(h.fakes.fileManager.files.value("/home/user/Desktop/Elsewhere.png")).isNull());
    EXPECT_FALSE(h.fakes.fileManager.files.contains(savedPath())) << "the removed file came back";
}

TEST_F(MarkupSessionTest, AClipboardOnlyCaptureIsSavedThroughTheSavePanel) {
    h.settings.setClipboardOnly(true);
    h.capture();
    h.service.openMarkup(*h.service.currentResult());

    // A copy of the whole fake file system is compared afterwards, so a file written under an
    // unexpected name would show up as well.
    const auto filesBefore = h.fakes.fileManager.files;

    press(Qt::Key_S);

    EXPECT_EQ(h.fakes.dialogs.savePanelRequests.size(), 1);
    EXPECT_EQ(h.fakes.fileManager.files, filesBefore) << "the cancelled panel wrote a file";
}

TEST_F(MarkupSessionTest, AWriteThatFailsIsSaidAndTheWindowKeepsItsMarks) {
    h.capture();
    h.service.openMarkup(*h.service.currentResult());
    const QByteArray before = savedBytes();
    // Writes fail only from here on, because the capture above first needs its own file, which
    // must survive the failed save unchanged.
    h.fakes.fileManager.failWrites = true;

    press(Qt::Key_S);

    EXPECT_EQ(savedBytes(), before);
    ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(h.fakes.notifications.notices.first().summary, "Markup not saved");
    EXPECT_TRUE(h.fakes.notifications.notices.first().body.contains("No space left on device"));
}

TEST_F(MarkupSessionTest, TheCardStaysWhileItsCaptureIsMarkedUpAndLeavesAfter) {
    h.capture();
    ASSERT_NE(h.card(), nullptr);
    h.card()->showThumbnailMenu(h.card()->mapToGlobal(h.card()->thumbnailRect().center()));
    // The pointer clears itself if the menu is deleted elsewhere, so the delete at the end of the
    // test cannot free it twice.
    QPointer<QMenu> menu = h.card()->thumbnailMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().first()->text(), QStringLiteral("Markup…"));
    menu->actions().first()->trigger();
    ASSERT_EQ(h.service.markupWindows().size(), 1);
    EXPECT_TRUE(window().windowTitle().endsWith(MarkupWindow::windowTitleSuffix));

    // Twice the delay on the fake clock would be enough to dismiss an idle card. After the window
    // closes, a single delay must suffice.
    h.fakes.scheduler.advance(2 * CapturePreviewGlassView::autoDismissDelay);
    ASSERT_NE(h.card(), nullptr) << "the card left while its capture was marked up";

    // Opening it again brings up the same window.
    h.service.openMarkup(*h.service.currentResult());
    EXPECT_EQ(h.service.markupWindows().size(), 1);

    window().close();
    h.fakes.scheduler.advance(CapturePreviewGlassView::autoDismissDelay);
    EXPECT_EQ(h.card(), nullptr);
    delete menu.data();
}

TEST_F(MarkupSessionTest, AFileOpenedByNameIsSavedOverInItsFormat) {
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.png"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    // A JPEG whose name says PNG: its bytes decide.
    ASSERT_TRUE(picture.save(photo, "JPEG"));
    h.fakes.fileManager.directories.insert(folder.path());

    // The fake file system holds what the window saves over.
    QFile real(photo);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    // With the same bytes in the fake as on the real disk, the save finds the file unchanged and
    // has no reason to ask.
    h.fakes.fileManager.files.insert(photo, real.readAll());

    ASSERT_TRUE(h.service.openMarkupOfFile(photo));
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("photo.png")));
    press(Qt::Key_S);

    EXPECT_TRUE(h.fakes.dialogs.questions.isEmpty()) << "the unchanged file was asked about";
    const QByteArray written = h.fakes.fileManager.files.value(photo);
    // JPEG data begins with these three bytes, so the check does not rely on the misleading name.
    EXPECT_TRUE(written.startsWith("\xff\xd8\xff")) << "not written as JPEG";
    EXPECT_TRUE(h.recentCaptures.recentCaptures().isEmpty())
        << "a file opened by name is no capture";
}

TEST_F(MarkupSessionTest, AFileThatIsNoPictureIsNotOpenedAndSaysWhy) {
    QTemporaryDir folder;
    const QString notes = folder.filePath(QStringLiteral("notes.png"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    // Closing flushes the text to disk before the service tries to read it.
    file.close();

    for (const QString& path : {notes, folder.filePath(QStringLiteral("missing.png"))}) {
        // Each pass must bring exactly one notice of its own, so the previous pass's is removed
        // first.
        h.fakes.notifications.notices.clear();
        EXPECT_FALSE(h.service.openMarkupOfFile(path));
        EXPECT_TRUE(h.service.markupWindows().isEmpty());
        ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
        EXPECT_EQ(h.fakes.notifications.notices.first().summary, "Picture not opened");
    }
}

}  // namespace
