// What a capture leaves behind for the user: a file in the Desktop folder
// named by the default pattern, and the same picture on the clipboard for any
// other program, as PNG and TIFF.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "ClipboardReader.h"
#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

using OutputsEndToEndTest = ClipwrenDesktopTest;

// QImage's equality also compares the pixel format, and the PNG and TIFF decoders may choose
// different ones. Converting both sides to RGB32 leaves only size and colours to differ; alpha is
// not compared.
QImage comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST_F(OutputsEndToEndTest, AScreenCaptureIsSavedOnTheDesktopAndOfferedOnTheClipboard) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());
    clickToolbarButton(*toolbar, ToolbarButton::screen);
    // The capture tool has to finish before the folder is worth checking, and its exit status
    // tells a failed capture apart from a failed save.
    const auto run = waitForToolEnd();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not run to its end";
    ASSERT_EQ(run->exitStatus, 0);

    const QDir saveFolder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
    QStringList saved;
    ASSERT_TRUE(e2e::waitUntil([&] {
        // Hidden files are listed too, so a dot-file left beside the picture breaks the count of
        // one below.
        saved = saveFolder.entryList(QDir::Files | QDir::Hidden);
        return !saved.isEmpty();
    })) << "no file appeared in "
        << saveFolder.path().toStdString();
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    // Anchored at both ends, so a suffix after the seconds or a second extension fails the match.
    static const QRegularExpression defaultName(
        QStringLiteral(R"(^Clipwren \d{4}-\d\d-\d\d at \d\d\.\d\d\.\d\d\.png$)"));
    EXPECT_TRUE(defaultName.match(saved.first()).hasMatch()) << saved.first().toStdString();

    QFile file(saveFolder.filePath(saved.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = file.readAll();
    const QImage picture = QImage::fromData(fileBytes, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(screenWidth, 1080));

    const ClipboardReader clipboard(desktop_);
    const auto targets = clipboard.targets();
    ASSERT_TRUE(targets.has_value()) << "nobody owns the clipboard";
    QStringList dataTypes;
    // Targets that belong to the clipboard protocol are left out, so the comparison below covers
    // data types alone. It is a list comparison: PNG has to be offered before TIFF.
    for (const QString& target : *targets) {
        if (!ClipboardReader::isProtocolTarget(target)) {
            dataTypes.append(target);
        }
    }
    EXPECT_EQ(dataTypes, (QStringList{"image/png", "image/tiff"}));

    const auto png = clipboard.read(QStringLiteral("image/png"));
    ASSERT_TRUE(png.has_value());
    // Compares bytes, not pixels, so encoding the picture a second time with other settings would
    // fail here.
    EXPECT_EQ(*png, fileBytes) << "the clipboard and the file hold different PNGs";

    // Asked twice: the second answer comes from what the first one made.
    for (int request = 0; request < 2; ++request) {
        const auto tiff = clipboard.read(QStringLiteral("image/tiff"));
        ASSERT_TRUE(tiff.has_value());
        // TIFF data opens with its byte order: "II" for little-endian, followed here by the 42
        // that reads as '*', or "MM" for big-endian.
        ASSERT_TRUE(tiff->startsWith("II*") || tiff->startsWith("MM")) << "not a TIFF";
        const QImage fromTiff = QImage::fromData(*tiff, "TIFF");
        ASSERT_FALSE(fromTiff.isNull());
        // The formats share no bytes to compare, so the decoded pixels are held against the saved
        // file's.
        EXPECT_EQ(comparable(fromTiff), comparable(picture));
    }

    EXPECT_FALSE(clipboard.read(QStringLiteral("text/plain")).has_value())
        << "a type that was not offered was answered";
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
    EXPECT_TRUE(app_.isRunning());
}

}  // namespace
