/*
 * Checks how screenshots are named, encoded, written, renamed and moved to the trash, against a
 * fake platform that keeps its files in memory. Settings choose the folder, the name pattern and
 * the image format; a save then cleans the name, shortens it to the file system's limit and adds a
 * counter while the name is taken. Save As takes its path from a fake panel instead, and rename
 * applies much the same name rules to an existing file. Tests switch faults and races on in the
 * fake file manager first, then compare the returned URL with the stored bytes. The parameterised
 * suites share the fixture, except those for the pure name functions.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <functional>

#include "doubles/FakePlatform.h"
#include "platform/QtPrinters.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"

namespace {

const QString desktop = QStringLiteral("/home/user/Desktop");
// Built from the constant above, which must stay first: constants in one file are initialised in
// the order they are written.
const QString defaultFolder = desktop + QStringLiteral("/Clipwren");
// The default pattern at the fake clock's time.
const QString patternName = QStringLiteral("Clipwren 2025-03-03 at 14.05.09");

// A gradient, so that a wrong size, swapped axes or lost pixels would show. The largest values are
// 63 * 4 = 252 for red and 47 * 5 = 235 for green, so nothing overflows. Alpha runs from 128 to
// 191 but counts only in formats that have an alpha channel.
QImage samplePicture(QImage::Format format = QImage::Format_RGB32) {
    QImage image(64, 48, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor(x * 4, y * 5, (x + y) % 256, 128 + x));
        }
    }
    return image;
}

// Tells the format from the bytes alone, so a file with the wrong extension cannot pass. The copy
// is needed because QBuffer takes a pointer to a non-const array.
QByteArray formatOf(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// Makes the expected bytes with Qt's own writer, so a test can compare whole files. A different
// quality here or in the service would break that comparison. The conversion drops alpha, which
// JPEG cannot store.
QByteArray jpegAtQuality92(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image.convertToFormat(QImage::Format_RGB32));
    return bytes;
}

class SaveServiceTest : public ::testing::Test {
protected:
    // Only the Desktop exists at the start; the default folder inside it is left for the service
    // to make. The settings must be built before the service, which is given a reference to them.
    SaveServiceTest() {
        files.createDirectory(desktop);
        settings = std::make_unique<SettingsStore>(fakes.preferences, fakes.folderBookmarks,
                                                   fakes.loginItems, fakes.clock);
        service = std::make_unique<SaveService>(*settings, files, fakes.dialogs);
    }

    static QString nameOf(const std::optional<QUrl>& url) {
        return url ? url->fileName() : QStringLiteral("<nothing>");
    }
    // Stores the bytes directly in the fake's map, so simulated write faults do not apply. The
    // parent is the path without its last section: "/home/user/Desktop/Clipwren/Shot.png" gives
    // "/home/user/Desktop/Clipwren". An existing file at the path is replaced.
    void addFile(const QString& path, const QByteArray& bytes = "other program's file") {
        files.createDirectory(path.section(QLatin1Char('/'), 0, -2));
        files.files.insert(path, bytes);
    }

    FakePlatform fakes;
    // A reference into the member above, so the platform must be declared first. The settings and
    // the service come after it and are therefore destroyed before the fakes they use.
    FakeFileManager& files = fakes.fileManager;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SaveService> service;
    CapturedImagePointer capture = CapturedImage::fromImage(samplePicture());
};

// --- The name rules -------------------------------------------------------

struct NameCase {
    // Both texts are UTF-8 and must be decoded with fromUtf8, since several cases hold characters
    // outside ASCII.
    const char* given;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. It makes a failing case show its input.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << '"' << c.given << '"';
}

class SanitizedFilenameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SanitizedFilenameTest, ForbiddenCharactersBecomeOneHyphenEach) {
    EXPECT_EQ(SaveService::sanitizedFilename(QString::fromUtf8(GetParam().given)),
              QString::fromUtf8(GetParam().expected));
}

// Each forbidden character gives its own hyphen, with no merging: the seven in the third case give
// seven hyphens. Replacing comes before trimming, so the tab in " \tname " becomes a hyphen and
// survives while the outer spaces go. A name left empty becomes "Clipwren". The literal with
// "bell" is split because a hex escape takes in all hex digits that follow, and "b" and "e" are
// hex digits.
INSTANTIATE_TEST_SUITE_P(
    Names, SanitizedFilenameTest,
    ::testing::Values(
        NameCase{"a/b:c", "a-b-c"}, NameCase{"a\\b", "a-b"}, NameCase{"?%*|\"<>", "-------"},
        NameCase{"../../etc/passwd", "..-..-etc-passwd"}, NameCase{"line\nbreak", "line-break"},
        NameCase{"trailing\n", "trailing-"}, NameCase{"\r\v\f", "---"},
        NameCase{"\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9", "-----"},
        // Control characters, tab included, are replaced before trimming.
        NameCase{" \tname ", "-name"},
        NameCase{"\x01"
                 "bell\x7F",
                 "-bell-"},
        // Format characters, also outside the basic plane (U+E0001 is one character).
        NameCase{"zero\xE2\x80\x8Bwidth", "zero-width"}, NameCase{"tag\xF3\xA0\x80\x81", "tag-"},
        NameCase{"smile \xF0\x9F\x98\x80", "smile \xF0\x9F\x98\x80"}, NameCase{"   ", "Clipwren"},
        NameCase{"", "Clipwren"}, NameCase{"\xC2\xA0 padded \xC2\xA0", "padded"},
        NameCase{".hidden", ".hidden"}, NameCase{"..", ".."},
        NameCase{"Mixed--Case", "Mixed--Case"}));

TEST(SanitizedFilenameLengthTest, ThousandCharactersAreKept) {
    // Cleaning a name never shortens it. The length limit is applied later, when the file is
    // written and the counter and extension are known.
    const QString long1000(1000, QLatin1Char('x'));
    EXPECT_EQ(SaveService::sanitizedFilename(long1000), long1000);
}

class DeletingKnownImageExtensionTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeletingKnownImageExtensionTest, StripsOnlyPngJpgJpeg) {
    EXPECT_EQ(SaveService::deletingKnownImageExtension(QString::fromUtf8(GetParam().given)),
              QString::fromUtf8(GetParam().expected));
}

// The extension is matched without regard to case, and just one is removed, so "a.png.png" keeps
// its first ".png". A name without a known extension comes back whole, directory part included.
INSTANTIATE_TEST_SUITE_P(
    Names, DeletingKnownImageExtensionTest,
    ::testing::Values(NameCase{"Shot.png", "Shot"}, NameCase{"Holiday.PNG", "Holiday"},
                      NameCase{"a.JpG", "a"}, NameCase{"a.jpeg", "a"},
                      NameCase{"a.png.png", "a.png"}, NameCase{"archive.tar.png", "archive.tar"},
                      NameCase{"Holiday.gif", "Holiday.gif"}, NameCase{"noext", "noext"},
                      NameCase{"trailing.", "trailing."},
                      // The directory part goes only together with a known extension.
                      NameCase{"x/y.png", "y"}, NameCase{"x/y", "x/y"}, NameCase{"x/y.png/", "y"},
                      // A leading dot marks a hidden file, not an extension.
                      NameCase{".png", ".png"}, NameCase{"x/.jpg", "x/.jpg"}));

// --- save -----------------------------------------------------------------

TEST_F(SaveServiceTest, FirstCaptureCreatesTheDefaultFolderAndIsNamedByThePattern) {
    // The default folder does not exist yet, so this save has to create it before writing.
    const auto url = service->save(capture);

    ASSERT_TRUE(url);
    EXPECT_EQ(url->toLocalFile(), defaultFolder + QLatin1Char('/') + patternName + ".png");
    EXPECT_TRUE(files.directories.contains(defaultFolder));
    EXPECT_TRUE(files.files.contains(url->toLocalFile()));
}

TEST_F(SaveServiceTest, CapturesInTheSameSecondGetCounters) {
    // The clock does not move between the saves, so all three want the same name. The first has no
    // number and the counter starts at 2.
    EXPECT_EQ(nameOf(service->save(capture)), patternName + ".png");
    EXPECT_EQ(nameOf(service->save(capture)), patternName + " 2.png");
    EXPECT_EQ(nameOf(service->save(capture)), patternName + " 3.png");
    EXPECT_EQ(files.files.size(), 3);
}

TEST_F(SaveServiceTest, PatternNamesStayInsideTheFolder) {
    // Slashes become hyphens, so a pattern cannot lead out of the folder. A ".." is left as it is,
    // because the added extension turns it into the ordinary name "...png". An extension in the
    // pattern is kept as part of the name, which gives "Shot.png.png".
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"a/b:c", "a-b-c.png"},
        {"   ", "Clipwren.png"},
        {"Shot.png", "Shot.png.png"},
        {"../../etc/passwd", "..-..-etc-passwd.png"},
        {"..", "...png"},
    };
    for (const auto& c : cases) {
        settings->setFilenameFormat(QString::fromUtf8(c.pattern));
        const auto url = service->save(capture);
        ASSERT_TRUE(url) << c.pattern;
        EXPECT_EQ(url->toLocalFile(),
                  defaultFolder + QLatin1Char('/') + QString::fromUtf8(c.expected));
    }
}

TEST_F(SaveServiceTest, GivenNameIsNotStrippedOfItsExtension) {
    // A name passed by the caller replaces the pattern but follows the same rule: the extension is
    // added even if one is there.
    EXPECT_EQ(nameOf(service->save(capture, QStringLiteral("given.png"))), "given.png.png");
}

TEST_F(SaveServiceTest, NameTakenByAnotherWriterMeanwhileMovesToTheNextCounter) {
    const QString target = defaultFolder + QLatin1Char('/') + patternName + ".png";
    // The other file appears just before the write lands, when the service has already found the
    // name free. Checking for existence beforehand is therefore not enough; the write itself must
    // refuse to replace.
    files.raceBeforeLanding(target, [&] { addFile(target, "raced"); });

    const auto url = service->save(capture);

    EXPECT_EQ(nameOf(url), patternName + " 2.png");
    EXPECT_EQ(files.files.value(target), QByteArray("raced"));
    // The capture lands complete under the next counter, and the file that won the race keeps its
    // bytes.
    EXPECT_EQ(files.files.value(url->toLocalFile()), capture->encoded());
}

TEST_F(SaveServiceTest, DesktopThatCannotHoldTheFolderIsUsedItself) {
    addFile(defaultFolder);  // a file where the folder should be

    const auto url = service->save(capture);

    ASSERT_TRUE(url);
    // A default folder that cannot be made does not fail the save: the file goes on the Desktop.
    // The failure cases below show that a folder chosen by the user has no such fallback.
    EXPECT_EQ(url->toLocalFile(), desktop + QLatin1Char('/') + patternName + ".png");
}

struct SaveFailureCase {
    const char* name;
    // Runs after the fixture is built, so it can change settings and the fake file manager but not
    // how the service was constructed.
    std::function<void(SettingsStore&, FakeFileManager&)> arrange;
};

// The base fixture is already a Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class SaveFailureTest : public SaveServiceTest,
                        public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, NothingIsWrittenAndNoFolderIsMade) {
    GetParam().arrange(*settings, files);
    // Taken after the arrangement, so folders made there do not count as a change by the save.
    const auto filesBefore = files.files;
    const auto foldersBefore = files.directories;

    EXPECT_FALSE(service->save(capture));

    EXPECT_EQ(files.files, filesBefore);
    EXPECT_EQ(files.directories, foldersBefore);
}

// The function at the end gives each case its name in the test list. GoogleTest needs these names
// to be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"NoDesktop", [](SettingsStore&, FakeFileManager& f) { f.desktop.reset(); }},
        SaveFailureCase{"ChosenFolderGone",
                        [](SettingsStore& s, FakeFileManager&) {
                            // The folder is never created. The unchanged folder set then proves
                            // that the service did not make it.
                            s.setSaveFolderURL(QUrl::fromLocalFile("/home/user/Gone"));
                        }},
        SaveFailureCase{"ChosenFolderReadOnly",
                        [](SettingsStore& s, FakeFileManager& f) {
                            f.createDirectory("/home/user/Shots");
                            f.readOnlyDirectories.insert("/home/user/Shots");
                            s.setSaveFolderURL(QUrl::fromLocalFile("/home/user/Shots"));
                        }},
        SaveFailureCase{"WriteFails",
                        [](SettingsStore&, FakeFileManager& f) {
                            // Made in advance, because a save would otherwise create the default
                            // folder before its write fails, and the folder comparison would see
                            // that.
                            f.createDirectory(defaultFolder);
                            f.failWrites = true;
                        }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SaveServiceTest, ChosenFolderIsUsedAsItIs) {
    files.createDirectory(QStringLiteral("/home/user/Shots"));
    settings->setSaveFolderURL(QUrl::fromLocalFile(QStringLiteral("/home/user/Shots")));

    EXPECT_EQ(service->save(capture),
              QUrl::fromLocalFile("/home/user/Shots/" + patternName + ".png"));
    // The default folder must not appear as a side effect when another one is chosen.
    EXPECT_FALSE(files.directories.contains(defaultFolder));
}

// --- What is written ------------------------------------------------------

TEST_F(SaveServiceTest, PngCaptureIsWrittenWithTheCaptureToolsOwnBytes) {
    const auto url = service->save(capture);
    ASSERT_TRUE(url);
    // Equal bytes, not just equal pixels: a capture already held as PNG is stored without being
    // encoded again.
    EXPECT_EQ(files.files.value(url->toLocalFile()), capture->encoded());
}

TEST_F(SaveServiceTest, JpegSettingWritesJpegAtQuality92) {
    settings->setImageFormat(ImageFormat::jpg);
    // Has an alpha channel, so this also covers flattening a translucent picture for JPEG.
    const auto translucent = CapturedImage::fromImage(samplePicture(QImage::Format_ARGB32));

    const auto url = service->save(translucent);

    ASSERT_TRUE(url);
    EXPECT_TRUE(url->fileName().endsWith(".jpg"));
    const QByteArray written = files.files.value(url->toLocalFile());
    EXPECT_EQ(formatOf(written), "jpeg");
    EXPECT_EQ(QImage::fromData(written).size(), QSize(64, 48));
    // The expected file is made from the decoded capture, which is the picture the service itself
    // has to start from.
    EXPECT_EQ(written, jpegAtQuality92(translucent->decode()));
}

TEST_F(SaveServiceTest, CaptureHeldInAnotherEncodingIsEncodedAsPng) {
    const auto jpegCapture = CapturedImage::fromEncoded(jpegAtQuality92(samplePicture()));
    // Building a capture from encoded bytes can give nothing, so this is checked before it is
    // used.
    ASSERT_TRUE(jpegCapture);

    const auto url = service->save(jpegCapture);

    ASSERT_TRUE(url);
    const QByteArray written = files.files.value(url->toLocalFile());
    EXPECT_EQ(formatOf(written), "png");
    // PNG is lossless, so the pixels must match the decoded JPEG exactly. Both sides are converted
    // because the two decoders may choose different pixel formats.
    EXPECT_EQ(QImage::fromData(written).convertToFormat(QImage::Format_RGB32),
              jpegCapture->decode().convertToFormat(QImage::Format_RGB32));
}

// --- Names too long for the file system -----------------------------------

struct LongNameCase {
    const char* pattern;
    // Counted in UTF-8 bytes for the whole file name, with counter and extension.
    int limit;
    const char* first;
    const char* second;
};

void PrintTo(const LongNameCase& c, std::ostream* out) {
    *out << c.pattern << " (limit " << c.limit << ")";
}

class LongNameTest : public SaveServiceTest, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(LongNameTest, BaseIsShortenedAtACharacterBoundaryBeforeCounterAndExtension) {
    const LongNameCase& c = GetParam();
    files.nameLimit = c.limit;
    settings->setFilenameFormat(QString::fromUtf8(c.pattern));

    const QString first = nameOf(service->save(capture));
    // Asks for the same name again, so the counter is needed and the base must give up two more
    // bytes to make room for " 2".
    const QString second = nameOf(service->save(capture));

    EXPECT_EQ(first, QString::fromUtf8(c.first));
    EXPECT_EQ(second, QString::fromUtf8(c.second));
    EXPECT_LE(first.toUtf8().size(), c.limit);
    EXPECT_LE(second.toUtf8().size(), c.limit);
}

// With a limit of 20, ".png" leaves 16 bytes for the base and " 2.png" leaves 14. That fits 8 and
// then 7 letters of two bytes, 5 and then 4 of three bytes, and 2 flags and then 1 of eight bytes.
// In the white space case the 16th byte is a space, which is trimmed. With a limit of 14 only 10
// bytes remain, too few for the 11-byte character, while "Clipwren 2.png" is exactly 14.
INSTANTIATE_TEST_SUITE_P(
    Names, LongNameTest,
    ::testing::Values(
        LongNameCase{"xxxxxxxxxxxxxxxxxxxxxxxxx", 20, "xxxxxxxxxxxxxxxx.png",
                     "xxxxxxxxxxxxxx 2.png"},
        // Two bytes each: 16 bytes leave room for 8.
        LongNameCase{"ééééééééééé", 20, "éééééééé.png", "ééééééé 2.png"},
        // e + combining acute: three bytes, never split.
        LongNameCase{"e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81",
                     20,
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81.png",
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81"
                     "e\xCC\x81 2.png"},
        // White space left at the cut is trimmed.
        LongNameCase{"abcdefghijklmno  zzzz", 20, "abcdefghijklmno.png", "abcdefghijklmn 2.png"},
        // A flag is one character of two 4-byte code points: never cut in half.
        LongNameCase{"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                     "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                     "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
                     20,
                     "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                     "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA.png",
                     "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA 2.png"},
        // One 11-byte character (e and five accents) does not fit: the fallback name does.
        LongNameCase{"e\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81", 14, "Clipwren.png",
                     "Clipwren 2.png"}));

TEST_F(SaveServiceTest, ThousandCharacterPatternFitsTheUsualLimit) {
    settings->setFilenameFormat(QString(1000, QLatin1Char('x')));

    const auto first = service->save(capture);
    const auto second = service->save(capture);

    // Both names come to 255 bytes: 251 + 4 for the extension, and 249 + 6 with the counter.
    EXPECT_EQ(nameOf(first), QString(251, QLatin1Char('x')) + ".png");
    EXPECT_EQ(nameOf(second), QString(249, QLatin1Char('x')) + " 2.png");
}

// --- saveAs ---------------------------------------------------------------

TEST_F(SaveServiceTest, SaveAsCancelledWritesNothing) {
    fakes.dialogs.savePanelAnswer.reset();
    EXPECT_FALSE(service->saveAs(capture, QStringLiteral("Shot")));
    EXPECT_TRUE(files.files.isEmpty());
    // The panel was shown once, so the missing result comes from the cancel and not from an
    // earlier failure.
    EXPECT_EQ(fakes.dialogs.savePanelRequests.size(), 1);
}

TEST_F(SaveServiceTest, SaveAsSuggestsACleanNameOfTheChosenType) {
    const struct {
        std::optional<QString> suggested;
        ImageFormat format;
        QString expectedName;
        QString expectedType;
    } cases[] = {
        {QStringLiteral("Shot.PNG"), ImageFormat::jpg, "Shot.jpg", "image/jpeg"},
        {QStringLiteral("x/y.png"), ImageFormat::png, "y.png", "image/png"},
        {QStringLiteral("a/b:c"), ImageFormat::png, "a-b-c.png", "image/png"},
        {std::nullopt, ImageFormat::png, patternName + ".png", "image/png"},
    };
    for (const auto& c : cases) {
        settings->setImageFormat(c.format);
        service->saveAs(capture, c.suggested);
        ASSERT_FALSE(fakes.dialogs.savePanelRequests.isEmpty());
        // Removes the request it reads, so each pass sees only its own.
        const auto request = fakes.dialogs.savePanelRequests.takeLast();
        EXPECT_EQ(request.suggestedFileName, c.expectedName);
        EXPECT_EQ(request.mimeType, c.expectedType);
    }
}

TEST_F(SaveServiceTest, SaveAsReplacesTheFileTheUserChose) {
    const QString chosen = QStringLiteral("/home/user/Pictures/mine.png");
    // The path is already occupied. Unlike save, Save As must replace this file and not move on to
    // a counter.
    addFile(chosen, "old");
    fakes.dialogs.savePanelAnswer = chosen;

    const auto url = service->saveAs(capture, QStringLiteral("Shot"));

    EXPECT_EQ(url, QUrl::fromLocalFile(chosen));
    EXPECT_EQ(files.files.value(chosen), capture->encoded());
    EXPECT_EQ(files.files.size(), 1);
}

TEST_F(SaveServiceTest, SaveAsWriteFailureGivesNothing) {
    // The folder "/nowhere" does not exist in the fake, so the write fails although the panel gave
    // an answer.
    fakes.dialogs.savePanelAnswer = QStringLiteral("/nowhere/mine.png");
    EXPECT_FALSE(service->saveAs(capture, QStringLiteral("Shot")));
    EXPECT_TRUE(files.files.isEmpty());
}

// --- rename and delete ----------------------------------------------------

struct RenameCase {
    // File names inside the default folder; "to" is what the user typed and need not be a valid
    // name.
    const char* from;
    const char* to;
    const char* expected;
};

void PrintTo(const RenameCase& c, std::ostream* out) {
    *out << c.from << " to " << c.to;
}

class RenameTest : public SaveServiceTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, KeepsTheFilesExtensionAndFindsAFreeName) {
    const RenameCase& c = GetParam();
    const QString from = defaultFolder + QLatin1Char('/') + QString::fromUtf8(c.from);
    addFile(from, "shot");
    // Two names are occupied, one with an extension and one without, so that both kinds of rename
    // can run into a taken name.
    addFile(defaultFolder + "/Taken.png");
    addFile(defaultFolder + "/notes");

    const auto url = service->rename(QUrl::fromLocalFile(from), QString::fromUtf8(c.to));

    ASSERT_TRUE(url);
    const QString expected = defaultFolder + QLatin1Char('/') + QString::fromUtf8(c.expected);
    EXPECT_EQ(url->toLocalFile(), expected);
    EXPECT_EQ(files.files.value(expected), QByteArray("shot"));
    // Checked in every case, since a rename onto "Taken" must go to a counter and leave this file
    // alone.
    EXPECT_EQ(files.files.value(defaultFolder + "/Taken.png"), QByteArray("other program's file"));
}

// The extension comes from the existing file, letter case included, so "Shot.PNG" renamed to
// "Holiday" gives "Holiday.PNG". A known extension in the typed name is stripped first, an unknown
// one stays: "Holiday.gif" gives "Holiday.gif.png". Stripping comes before cleaning, so "x/y.png"
// becomes "y.png" but "x/y" becomes "x-y.png". A leading dot is no extension, so ".hidden" becomes
// plain "visible".
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(
        RenameCase{"Shot.png", "Holiday.PNG", "Holiday.png"},
        RenameCase{"Shot.png", "Holiday.gif", "Holiday.gif.png"},
        RenameCase{"Shot.PNG", "Holiday", "Holiday.PNG"},
        RenameCase{"Shot.png", "Taken", "Taken 2.png"},
        RenameCase{"Shot.png", "Taken.png", "Taken 2.png"},
        RenameCase{"Shot.png", "Shot", "Shot.png"}, RenameCase{"Shot.png", "x/y.png", "y.png"},
        RenameCase{"Shot.png", "x/y", "x-y.png"}, RenameCase{"Shot.png", "..", "...png"},
        RenameCase{"Shot.png", "  ", "Clipwren.png"}, RenameCase{"Shot.png", "shot", "shot.png"},
        // Without an extension: the folder's "." and ".." are never a target.
        RenameCase{"draft", "..", ".. 2"}, RenameCase{"draft", ".", ". 2"},
        RenameCase{"draft", "notes", "notes 2"}, RenameCase{".hidden", "visible", "visible"}));

TEST_F(SaveServiceTest, RenameToItsOwnNameKeepsTheFileWithoutMovingIt) {
    const QString shot = defaultFolder + "/Shot.png";
    addFile(shot);
    files.failMoves = true;  // a move would fail: the answer must come without one

    EXPECT_EQ(service->rename(QUrl::fromLocalFile(shot), QStringLiteral("Shot.png")),
              QUrl::fromLocalFile(shot));
    EXPECT_TRUE(files.files.contains(shot));
}

TEST_F(SaveServiceTest, RenameSecondCounterFileToTheTakenBaseKeepsItsName) {
    addFile(defaultFolder + "/Shot.png");
    const QString second = defaultFolder + "/Shot 2.png";
    addFile(second);

    // "Shot.png" is taken and the next candidate, "Shot 2.png", is the file's own name. The search
    // has to stop there; treating that name as taken would lead to "Shot 3.png".
    EXPECT_EQ(service->rename(QUrl::fromLocalFile(second), QStringLiteral("Shot")),
              QUrl::fromLocalFile(second));
}

TEST_F(SaveServiceTest, RenameThatFailsLeavesTheFileWhereItWas) {
    const QString shot = defaultFolder + "/Shot.png";
    addFile(shot, "shot");
    // The target name is free, so the only thing that can go wrong here is the move itself.
    files.failMoves = true;

    EXPECT_FALSE(service->rename(QUrl::fromLocalFile(shot), QStringLiteral("Holiday")));
    EXPECT_EQ(files.files.value(shot), QByteArray("shot"));
    EXPECT_EQ(files.files.size(), 1);
}

TEST_F(SaveServiceTest, RenameNeverReplacesAFileThatAppearsMeanwhile) {
    const QString shot = defaultFolder + "/Shot.png";
    const QString holiday = defaultFolder + "/Holiday.png";
    addFile(shot, "shot");
    // "Holiday.png" looks free when the name is chosen and is taken just before the move lands.
    // The move must refuse to replace it, and the rename then goes on to "Holiday 2.png".
    files.raceBeforeLanding(holiday, [&] { addFile(holiday, "raced"); });

    const auto url = service->rename(QUrl::fromLocalFile(shot), QStringLiteral("Holiday"));

    EXPECT_EQ(nameOf(url), "Holiday 2.png");
    EXPECT_EQ(files.files.value(holiday), QByteArray("raced"));
    EXPECT_EQ(files.files.value(defaultFolder + "/Holiday 2.png"), QByteArray("shot"));
    // It was moved and not copied, so the old name is gone.
    EXPECT_FALSE(files.files.contains(shot));
}

TEST_F(SaveServiceTest, RenameOfAMissingFileGivesNothing) {
    files.createDirectory(defaultFolder);
    // The first call asks for the name the missing file already has. Keeping a name needs no move,
    // so existence has to be checked separately; the second call covers a real change of name.
    EXPECT_FALSE(
        service->rename(QUrl::fromLocalFile(defaultFolder + "/Gone.png"), QStringLiteral("Gone")));
    EXPECT_FALSE(
        service->rename(QUrl::fromLocalFile(defaultFolder + "/Gone.png"), QStringLiteral("Other")));
}

TEST_F(SaveServiceTest, DeleteMovesTheFileToTheTrashAndReportsFailure) {
    const QString shot = defaultFolder + "/Shot.png";
    addFile(shot);

    EXPECT_TRUE(service->deleteFile(QUrl::fromLocalFile(shot)));
    EXPECT_FALSE(files.exists(shot));
    EXPECT_TRUE(files.trash.contains(shot));
    // The file has already gone to the trash, so a second delete has nothing to move and reports
    // failure.
    EXPECT_FALSE(service->deleteFile(QUrl::fromLocalFile(shot)));

    addFile(shot);
    // Empties the trash of the first delete, so the last check shows that the refused file did not
    // get in.
    files.trash.clear();
    files.refuseTrash = true;
    EXPECT_FALSE(service->deleteFile(QUrl::fromLocalFile(shot)));
    EXPECT_TRUE(files.exists(shot)) << "a file no trash takes stays";
    EXPECT_TRUE(files.trash.isEmpty());
}

TEST_F(SaveServiceTest, AFailedSaveKeepsItsFolderAndReasonUntilTheNextSave) {
    files.failWrites = true;
    files.failureReason = QStringLiteral("Disk quota exceeded");
    EXPECT_FALSE(service->save(capture));
    ASSERT_TRUE(service->lastFailure().has_value());
    // The folder is recorded even though nothing was written, so a report can say where the save
    // was meant to go.
    EXPECT_EQ(service->lastFailure()->folder, defaultFolder);
    EXPECT_EQ(service->lastFailure()->reason, QStringLiteral("Disk quota exceeded"));

    files.failWrites = false;
    EXPECT_TRUE(service->save(capture));
    // A successful save clears the earlier failure, so an old reason cannot be reported for a
    // later capture.
    EXPECT_FALSE(service->lastFailure().has_value());

    // Starts with no recorded failure, so the check after it shows that a cancel adds none.
    EXPECT_FALSE(service->saveAs(capture, std::nullopt)) << "the panel is cancelled";
    EXPECT_FALSE(service->lastFailure().has_value()) << "a cancel is no failure";
}

}  // namespace
