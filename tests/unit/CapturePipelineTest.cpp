/*
 * Runs whole captures through the capture service against fakes and checks what comes out:
 * clipboard, saved file, recent list, sound, notices and session state. The fixture's capture
 * helper plays the capture tool: it starts a session, writes the bytes where the tool was told to,
 * reports exit code 0 and runs pending work. Tests set settings and failures on the harness before
 * that call and read the results after it; those about order listen to signals or hook the moment
 * a file lands. The clipboard belongs to the whole process, so the fixture overwrites it before
 * each test.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QtEndian>

#include "doubles/CaptureServiceHarness.h"
#include "models/BitmapAllocation.h"

namespace {

const QString desktopFolder = QStringLiteral("/home/user/Desktop/Clipwren");
// The default pattern at the fake clock's time.
const QString defaultName = QStringLiteral("Clipwren 2025-03-03 at 14.05.09");

// Encodes a one-colour PNG in memory. A thumbnail made from these bytes is dark magenta too, which
// is how the thumbnail test below tells it from the green one the tool supplies.
QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// A clipboard without MIME data reads as an empty list, so callers need no null check.
QStringList clipboardFormats() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->formats() : QStringList();
}

class CapturePipelineTest : public ::testing::Test {
protected:
    // Only the Desktop folder is registered, not the Clipwren folder inside it where the saves are
    // expected. The older text replaces whatever an earlier test left, so a picture found later
    // comes from this test's own capture.
    CapturePipelineTest() {
        h.fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));
        QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
    }

    // A screen capture whose tool writes `bytes` (and the thumbnail file when
    // it is not null), run to its end.
    void capture(const QByteArray& bytes, const QByteArray& thumbnail = QByteArray()) {
        h.service.selectMode(CaptureMode::fullScreen);
        // The tool run is read just below, so the start delay has to pass on the fake scheduler
        // first; before that there may be no run to take arguments from.
        h.fakes.scheduler.advance(CaptureService::toolStartDelay);
        const QStringList& arguments = h.fakes.captureTool.runs.last().arguments;
        // The test is for null, not for empty: an empty but non-null array would still create a
        // thumbnail file. Its path is the second to last argument of the tool run.
        if (!thumbnail.isNull()) {
            QFile file(arguments.at(arguments.size() - 2));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(thumbnail);
        }
        QFile file(h.fakes.captureTool.outputPath());
        // A failed assertion returns from this helper only. The calling test goes on, with a
        // session whose tool never finished.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes to disk. It has to come before finish, or the service
        // could read a file that is still short.
        file.close();
        h.fakes.captureTool.finish(0);
        h.fakes.scheduler.runPending();
    }

    const QList<CaptureResult>& recent() const { return h.recentCaptures.recentCaptures(); }

    CaptureServiceHarness h;
    // Small enough that its thumbnail keeps the full 64 by 48 size.
    const QByteArray toolOutput = pngBytes(QSize(64, 48));
};

TEST_F(CapturePipelineTest, ACaptureReachesTheClipboardTheSaveFolderAndTheRecentList) {
    capture(toolOutput);

    const QString savedPath = desktopFolder + QLatin1Char('/') + defaultName + ".png";
    ASSERT_TRUE(h.fakes.fileManager.files.contains(savedPath));
    // The saved file and the clipboard's PNG must both equal the tool's output byte for byte, so
    // encoding the picture anew with other bytes would fail here.
    EXPECT_EQ(h.fakes.fileManager.files.value(savedPath), toolOutput);
    EXPECT_EQ(clipboardFormats(), (QStringList{"image/png", "image/tiff"}));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), toolOutput);

    ASSERT_TRUE(h.service.currentResult().has_value());
    const CaptureResult& result = *h.service.currentResult();
    EXPECT_EQ(result.savedURL(), QUrl::fromLocalFile(savedPath));
    EXPECT_EQ(result.displayName(), defaultName);
    EXPECT_EQ(result.image()->encoded(), toolOutput);
    ASSERT_EQ(recent().size(), 1);
    EXPECT_EQ(recent().first().id(), result.id());
    EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::idle);
    EXPECT_EQ(h.fakes.systemSounds.played, QStringList{"Tink"});
    // No temporary file may outlast the session.
    EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty());
}

TEST_F(CapturePipelineTest, TheClipboardHoldsTheCaptureBeforeTheFileIsWritten) {
    QStringList formatsWhileSaving;
    // The callback samples the clipboard at the moment the file is about to land. It is tied to
    // this exact path: if the save went elsewhere, the list would stay empty and the test would
    // fail.
    h.fakes.fileManager.raceBeforeLanding(desktopFolder + QLatin1Char('/') + defaultName + ".png",
                                          [&] { formatsWhileSaving = clipboardFormats(); });

    capture(toolOutput);

    EXPECT_EQ(formatsWhileSaving, (QStringList{"image/png", "image/tiff"}));
}

TEST_F(CapturePipelineTest, TheCurrentResultIsSetBeforeTheSessionEnds) {
    QStringList events;
    // Each handler also looks at the other half of the state: this one at the session, the next
    // one at the result. A wrong order therefore shows in the text of an event as well as in the
    // sequence.
    QObject::connect(&h.service, &CaptureService::currentResultChanged, [&] {
        events << (h.service.state().kind() == CaptureState::Kind::idle ? "result after idle"
                                                                        : "result");
    });
    QObject::connect(&h.service, &CaptureService::stateChanged, [&] {
        if (h.service.state().kind() == CaptureState::Kind::idle) {
            events << (h.service.currentResult() ? "idle" : "idle without result");
        }
    });

    capture(toolOutput);

    EXPECT_EQ(events, (QStringList{"result", "idle"}));
}

// Without a file, the record gets the default display name and no location;
// everything else happens as usual.
struct UnsavedCase {
    const char* name;
    bool clipboardOnly;
    bool failWrites;
};

// Building on the pipeline fixture gives each parameter a fresh harness, so the settings and
// failures of one case do not reach the next.
class CapturePipelineUnsavedTest : public CapturePipelineTest,
                                   public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(CapturePipelineUnsavedTest, RecordsTheCaptureWithoutAFile) {
    h.settings.setClipboardOnly(GetParam().clipboardOnly);
    h.fakes.fileManager.failWrites = GetParam().failWrites;
    // Pins the clock to the time spelled out in the expected name below.
    h.fakes.clock.current = QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9));

    capture(toolOutput);

    EXPECT_TRUE(h.fakes.fileManager.files.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), toolOutput);
    ASSERT_TRUE(h.service.currentResult().has_value());
    EXPECT_FALSE(h.service.currentResult()->savedURL().has_value());
    EXPECT_EQ(h.service.currentResult()->displayName(),
              QStringLiteral("Clipwren 2025-03-03 at 14.05.09"));
    ASSERT_EQ(recent().size(), 1);
    EXPECT_EQ(recent().first().id(), h.service.currentResult()->id());
    EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::idle);
}

// The name field becomes the suffix of the test name, so googletest needs it to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, CapturePipelineUnsavedTest,
                         ::testing::Values(UnsavedCase{"ClipboardOnly", true, false},
                                           UnsavedCase{"SaveFails", false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Without a tray, each capture is also said by a desktop notice.
struct AnnouncementCase {
    const char* name;
    bool trayHost;
    bool setting;
    bool clipboardOnly;
    // The expected outcome: true only for the rows with no tray host and the setting on.
    // clipboardOnly does not decide whether a notice appears, only what it contains.
    bool announced;
};

class CaptureAnnouncementTest : public CapturePipelineTest,
                                public ::testing::WithParamInterface<AnnouncementCase> {};

TEST_P(CaptureAnnouncementTest, ACaptureIsAnnouncedOnlyWithoutATrayAndWhenTheSettingsAsk) {
    const AnnouncementCase& c = GetParam();
    h.service.setTrayHostPresent([&c] { return c.trayHost; });
    h.settings.setShowNotification(c.setting);
    h.settings.setClipboardOnly(c.clipboardOnly);

    capture(toolOutput);

    // This must stop the test on a mismatch, because first() below is not valid on an empty list.
    ASSERT_EQ(h.fakes.notifications.notices.size(), c.announced ? 1 : 0);
    if (!c.announced) {
        return;
    }
    const Notifications::Notice& notice = h.fakes.notifications.notices.first();
    EXPECT_EQ(notice.body, "Copied");
    // Without a file there is nothing to open or reveal, so the notice carries the bare display
    // name, with no extension and no actions.
    if (c.clipboardOnly) {
        EXPECT_EQ(notice.summary, defaultName);
        EXPECT_TRUE(notice.actionLabel.isEmpty());
        EXPECT_TRUE(notice.moreActions.isEmpty());
        return;
    }
    EXPECT_EQ(notice.summary, defaultName + ".png");
    EXPECT_EQ(notice.actionLabel, "Open");
    ASSERT_EQ(notice.moreActions.size(), 1);
    EXPECT_EQ(notice.moreActions.first().label, "Show in Folder");
    // The actions follow the file when it is renamed after the notice.
    h.service.rename(QStringLiteral("Renamed"));
    // Pending work runs first so that the rename has taken effect before the actions are used.
    // Both must then reach the new path, although the notice was built with the old name.
    h.fakes.scheduler.runPending();
    notice.onAction();
    notice.moreActions.first().run();
    const QString renamed = desktopFolder + QStringLiteral("/Renamed.png");
    EXPECT_EQ(h.fakes.workspace.openedFiles, QStringList{renamed});
    EXPECT_EQ(h.fakes.workspace.revealedFiles, QStringList{renamed});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureAnnouncementTest,
    ::testing::Values(AnnouncementCase{"WithATray", true, true, false, false},
                      AnnouncementCase{"WithoutATray", false, true, false, true},
                      AnnouncementCase{"WithoutATrayOnlyCopied", false, true, true, true},
                      AnnouncementCase{"SettingOff", false, false, false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CapturePipelineTest, AChosenFolderIsAccessedAroundTheSaveOnlyWhenGranted) {
    const QString chosen = QStringLiteral("/home/user/Pictures/Shots");
    h.fakes.fileManager.directories << QStringLiteral("/home/user/Pictures") << chosen;
    h.settings.setSaveFolderURL(QUrl::fromLocalFile(chosen));
    h.fakes.folderBookmarks.accessed.clear();

    // The save goes to the chosen folder in both rounds. What differs is the stop call: access
    // that was refused was never started, so it must not be stopped.
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        h.fakes.folderBookmarks.accessed.clear();
        h.fakes.folderBookmarks.stopped.clear();
        h.fakes.folderBookmarks.grantAccess = granted;

        capture(toolOutput);

        EXPECT_EQ(h.fakes.folderBookmarks.accessed, QStringList{chosen});
        EXPECT_EQ(h.fakes.folderBookmarks.stopped, granted ? QStringList{chosen} : QStringList());
        ASSERT_TRUE(h.service.currentResult()->savedURL().has_value());
        // RemoveFilename keeps the trailing slash of the folder, so the expected path needs one as
        // well.
        EXPECT_EQ(h.service.currentResult()->savedURL()->adjusted(QUrl::RemoveFilename).path(),
                  chosen + QLatin1Char('/'));
    }
    EXPECT_EQ(h.fakes.fileManager.files.size(), 2) << "the second capture gets its own name";
}

TEST_F(CapturePipelineTest, TheSoundFollowsTheSettingAlsoUnderATestHarness) {
    // With this variable present the process looks like one run by a test harness. The sound must
    // depend on the setting alone, not on that.
    h.fakes.environment.variables.insert(ProcessEnvironment::testConfigurationVariable);

    h.settings.setCaptureSound(false);
    capture(toolOutput);
    EXPECT_TRUE(h.fakes.systemSounds.played.isEmpty());

    h.settings.setCaptureSound(true);
    capture(toolOutput);
    // One entry after two captures: the first, made with the setting off, added nothing. Both were
    // still saved, as the file count shows.
    EXPECT_EQ(h.fakes.systemSounds.played, QStringList{"Tink"});
    EXPECT_EQ(h.fakes.fileManager.files.size(), 2);
}

TEST_F(CapturePipelineTest, SixCapturesKeepTheNewestFiveWithOwnFiles) {
    for (int i = 0; i < 6; ++i) {
        capture(toolOutput);
    }

    ASSERT_EQ(recent().size(), 5);
    EXPECT_EQ(recent().first().id(), h.service.currentResult()->id());
    // All six captures fall on the same clock time and want the same name. The first gets it plain
    // and later ones are numbered from 2, so the newest is " 6". With five kept, the plain one has
    // dropped off and " 2" is the oldest left.
    EXPECT_EQ(recent().first().displayName(), defaultName + " 6");
    EXPECT_EQ(recent().last().displayName(), defaultName + " 2");
}

TEST_F(CapturePipelineTest, RecentCapturesKeepTheirBytesOnDiskAndOnlyTheClipboardInMemory) {
    // A different size gives the two captures different bytes, so a mix-up between their kept
    // files would show.
    const QByteArray older = pngBytes(QSize(30, 20));
    capture(older);
    capture(toolOutput);

    ASSERT_EQ(recent().size(), 2);
    for (const CaptureResult& entry : recent()) {
        // With nothing held in memory, the encoded() calls below have to get the bytes back from
        // the kept files.
        EXPECT_FALSE(entry.image()->holdsBytesInMemory()) << qPrintable(entry.displayName());
    }
    EXPECT_FALSE(h.service.currentResult()->image()->holdsBytesInMemory());
    EXPECT_EQ(recent().at(0).image()->encoded(), toolOutput);
    EXPECT_EQ(recent().at(1).image()->encoded(), older);
    EXPECT_EQ(h.fakes.captureBytesStore.fileCount(), 2);
    // The clipboard still answers from memory, with the newest capture.
    h.fakes.captureBytesStore.spoilFiles();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), toolOutput);
}

TEST_F(CapturePipelineTest, ACaptureLeavingTheRecentListTakesItsKeptFileAlong) {
    for (int i = 0; i < 7; ++i) {
        capture(toolOutput);
    }

    EXPECT_EQ(recent().size(), 5);
    // Seven captures with room for five means that two kept files were removed. This store is
    // separate from the save folder, whose files are not counted here.
    EXPECT_EQ(h.fakes.captureBytesStore.fileCount(), 5);
}

TEST_F(CapturePipelineTest, CopyAgainReadsTheKeptBytesBackOntoTheClipboard) {
    const QByteArray older = pngBytes(QSize(30, 20));
    capture(older);
    capture(toolOutput);

    // The list runs newest first, so index 1 is the older capture. The clipboard holds the newer
    // one at this point, so finding the older bytes afterwards proves that they were read back.
    h.service.copyAgain(recent().at(1));

    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), older);
    EXPECT_TRUE(h.fakes.notifications.notices.isEmpty());
}

TEST_F(CapturePipelineTest, BytesThatCouldNotBeKeptOnDiskStayInMemory) {
    // When keeping fails, memory has the only copy for the recent list, so it must not be
    // released.
    h.fakes.captureBytesStore.failKeeping = true;
    capture(toolOutput);

    ASSERT_EQ(recent().size(), 1);
    EXPECT_TRUE(recent().first().image()->holdsBytesInMemory());
    // The capture already put its PNG on the clipboard. Replacing it with text makes sure that the
    // PNG found below comes from copyAgain.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    h.service.copyAgain(recent().first());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), toolOutput);
}

TEST_F(CapturePipelineTest, CopyAgainOfAPictureChangedOnDiskSaysSoAndLeavesTheClipboardEmpty) {
    capture(toolOutput);
    h.fakes.captureBytesStore.spoilFiles();

    h.service.copyAgain(recent().first());

    // The capture had put a PNG on the clipboard, so its absence shows that the failed copy
    // cleared the clipboard instead of leaving the earlier picture there as if it had been copied.
    EXPECT_FALSE(clipboardFormats().contains("image/png"));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("older"));
    ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(h.fakes.notifications.notices.first().summary, "Screenshot not copied");
    EXPECT_TRUE(h.fakes.notifications.notices.first().body.contains(defaultName));
}

TEST_F(CapturePipelineTest, APngCaptureIsOfferedAndSavedWithoutAFullSizeBitmap) {
    // The counter is compared with an earlier reading, not with zero, because other tests in the
    // process may have moved it. The QImage that pngBytes makes after this reading is not meant to
    // count.
    const qint64 bitmapsBefore = BitmapAllocation::bitmapsMade();

    capture(pngBytes(QSize(1920, 1080)));

    EXPECT_EQ(BitmapAllocation::bitmapsMade(), bitmapsBefore);
    ASSERT_EQ(recent().size(), 1);
    // The longer edge goes from 1920 to 640, a factor of 3, and the height follows from 1080 to
    // 360.
    EXPECT_EQ(recent().first().image()->thumbnail().size(), QSize(640, 360));
    EXPECT_EQ(h.fakes.fileManager.files.size(), 1);
}

// A binary PPM of one colour, as the tool writes thumbnails.
QByteArray ppmThumbnail(QSize size, QColor colour, qsizetype pixelBytes = -1) {
    QByteArray file = QByteArrayLiteral("P6\n") + QByteArray::number(size.width()) + ' ' +
                      QByteArray::number(size.height()) + QByteArrayLiteral("\n255\n");
    // A negative pixelBytes stands for the full size, for example 64 * 48 * 3 = 9216 bytes. A
    // smaller count gives a file whose header promises more pixels than follow.
    const qsizetype count = pixelBytes >= 0 ? pixelBytes : size.width() * size.height() * 3;
    for (qsizetype i = 0; i < count; ++i) {
        const int channel[] = {colour.red(), colour.green(), colour.blue()};
        // The remainder walks through red, green and blue, one byte each, which is the order of a
        // binary PPM pixel.
        file.append(char(channel[i % 3]));
    }
    return file;
}

TEST_F(CapturePipelineTest, TheToolsThumbnailIsTakenOnlyWhenItIsTheOneTheAppWouldMake) {
    // The capture is 64 by 48 and needs no shrinking, so only a thumbnail of exactly that size
    // matches what the app would make. The one cut short has 64 * 47 * 3 = 9024 of 9216 bytes, one
    // row too few. The P5 entry has the header of a grey picture and no pixels.
    const struct {
        const char* what;
        QByteArray thumbnail;
        bool taken;
    } cases[] = {
        {"the picture's own size", ppmThumbnail(QSize(64, 48), Qt::green), true},
        {"another size", ppmThumbnail(QSize(32, 24), Qt::green), false},
        {"cut short", ppmThumbnail(QSize(64, 48), Qt::green, 64 * 47 * 3), false},
        {"not a thumbnail", QByteArrayLiteral("P5\n64 48\n255\n"), false},
        {"none", QByteArray(), false},
    };
    for (const auto& testCase : cases) {
        capture(toolOutput, testCase.thumbnail);

        ASSERT_FALSE(recent().isEmpty()) << testCase.what;
        const QImage thumbnail = recent().first().image()->thumbnail();
        ASSERT_EQ(thumbnail.size(), QSize(64, 48)) << testCase.what;
        // Green can only come from the tool's thumbnail. Dark magenta means that the thumbnail was
        // made from the capture itself, which is how a refused thumbnail is replaced without
        // failing the capture.
        EXPECT_EQ(thumbnail.pixelColor(10, 10),
                  testCase.taken ? QColor(Qt::green) : QColor(Qt::darkMagenta))
            << testCase.what;
        EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::idle) << testCase.what;
        // The thumbnail file has to be removed as well, even when it was refused.
        EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty()) << testCase.what;
    }
}

TEST_F(CapturePipelineTest, AJpegSaveDecodesOnceAndFreesTheBitmap) {
    h.settings.setImageFormat(ImageFormat::jpg);
    const qint64 bitmapsBefore = BitmapAllocation::bitmapsMade();
    // Two counters are needed: the number made shows how often the picture was decoded, the number
    // alive whether the bitmap was released.
    const qint64 aliveBefore = BitmapAllocation::bitmapsAlive();

    capture(pngBytes(QSize(1920, 1080)));

    // JPEG needs the pixels, so one bitmap is made where the PNG capture above makes none. A
    // second one would mean another decode.
    EXPECT_EQ(BitmapAllocation::bitmapsMade(), bitmapsBefore + 1);
    EXPECT_EQ(BitmapAllocation::bitmapsAlive(), aliveBefore);
    ASSERT_EQ(h.fakes.fileManager.files.size(), 1);
    // A JPEG file starts with the bytes FF D8, so this tells a real conversion from PNG bytes
    // saved under another setting.
    EXPECT_TRUE(h.fakes.fileManager.files.first().startsWith("\xff\xd8"));
}

// The clipboard and the file come before the thumbnail, but the record and
// the end of the session wait for it.
TEST_F(CapturePipelineTest, TheSessionStaysCapturingUntilTheThumbnailIsMade) {
    QStringList events;
    h.fakes.fileManager.raceBeforeLanding(
        desktopFolder + QLatin1Char('/') + defaultName + ".png", [&] {
            events << QStringLiteral("save while %1")
                          .arg(h.service.state().kind() == CaptureState::Kind::capturing
                                   ? "capturing"
                                   : "not capturing");
        });
    // Reading the width inside the signal shows that the thumbnail is already there when the
    // result is announced; a null image would report 0.
    QObject::connect(&h.service, &CaptureService::currentResultChanged, [&] {
        events << QStringLiteral("result with thumbnail %1")
                      .arg(h.service.currentResult()->image()->thumbnail().width());
    });

    capture(toolOutput);

    EXPECT_EQ(events, (QStringList{"save while capturing", "result with thumbnail 64"}));
    EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::idle);
}

// The tool's picture is offered before its thumbnail is made, and the record
// keeps a copy with the thumbnail: it is still the capture on the clipboard.
TEST_F(CapturePipelineTest, AFailedSaveSaysTruthfullyThatThePictureIsOnTheClipboard) {
    h.fakes.fileManager.failWrites = true;

    capture(toolOutput);

    ASSERT_TRUE(h.service.currentResult().has_value());
    // The current result and the recent entry are both checked, because the notice's claim has to
    // be true for the picture in either place.
    EXPECT_TRUE(h.clipboardService.holds(h.service.currentResult()->image()));
    EXPECT_TRUE(h.clipboardService.holds(recent().first().image()));
    ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
    EXPECT_TRUE(h.fakes.notifications.notices.first().body.endsWith(
        QStringLiteral("It is on the clipboard.")))
        << h.fakes.notifications.notices.first().body.toStdString();
    // The same pixels captured again are another capture.
    EXPECT_FALSE(h.clipboardService.holds(CapturedImage::fromEncoded(toolOutput)));
}

// What the tool wrote is not a whole picture: nothing reaches the user, and
// whatever was offered before the pixels failed is taken back.
TEST_F(CapturePipelineTest, APictureThatDoesNotDecodeLeavesNoOutputs) {
    const QByteArray png = pngBytes(QSize(200, 100));
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. The search finds
    // the type, so stepping back 4 gives the start of the chunk, where the length stands in
    // big-endian order.
    const qsizetype idat = png.indexOf("IDAT") - 4;
    // Intact chunks around image data that does not inflate: CRC recomputed.
    QByteArray damagedData = png;
    const quint32 length = qFromBigEndian<quint32>(png.constData() + idat);
    // The data starts at idat + 8. Starting at idat + 10 leaves the two-byte zlib header intact,
    // so the stream still looks valid at first, and every third byte after that is overwritten up
    // to the end of the data.
    for (qsizetype i = idat + 10; i < idat + 8 + length; i += 3) {
        damagedData[i] = char(0xA5);
    }
    // The CRC covers the type and the data but not the length field, hence the start at idat + 4
    // and the size of length + 4. It is stored right behind the data. With the old CRC a decoder
    // could refuse the chunk by its checksum, and the failing inflate would not be exercised.
    const quint32 crc =
        quint32(libdeflate_crc32(0, damagedData.constData() + idat + 4, length + 4));
    qToBigEndian<quint32>(crc, damagedData.data() + idat + 8 + length);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cases fail at different depths: the first has a good start and no end, the second has no
    // PNG signature, and the third has a sound structure around bad data.
    const Case cases[] = {
        {"truncated", png.left(png.size() / 2)},
        {"not an image", QByteArray("garbage, not a picture")},
        {"image data that does not inflate", damagedData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
        // One harness serves all the rounds and notices pile up in it, so each round counts from
        // its own start.
        const qsizetype noticesBefore = h.fakes.notifications.notices.size();

        capture(c.bytes);

        // Said, as any capture that could not be taken.
        ASSERT_EQ(h.fakes.notifications.notices.size(), noticesBefore + 1);
        EXPECT_EQ(h.fakes.notifications.notices.last().body,
                  QStringLiteral("The capture program left no picture that can be read. Try "
                                 "again; if it keeps failing, reinstall Clipwren."));
        EXPECT_TRUE(h.fakes.fileManager.files.isEmpty());
        // Only the picture formats are ruled out. An offer that was taken back may leave the
        // clipboard empty, and one that was never made leaves the older text, so either is
        // accepted.
        EXPECT_NE(clipboardFormats(), (QStringList{"image/png", "image/tiff"}));
        // The result and the list start out empty and no round may fill them, so these checks hold
        // in every round without a reset.
        EXPECT_FALSE(h.service.currentResult().has_value());
        EXPECT_TRUE(recent().isEmpty());
        EXPECT_TRUE(h.fakes.systemSounds.played.isEmpty());
        EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::idle);
        EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty());
    }
}

}  // namespace
