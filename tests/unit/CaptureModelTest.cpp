/*
 * Checks the value types behind a capture: the text forms of mode and image format, the record of
 * one capture, and the image that the record points to. The enum tests feed strings to
 * fromRawValue and expect a value or nullopt. The record tests share a fixture with one small
 * image and a fixed time, so the default name can be written out in full. The image tests go from
 * a bitmap to PNG bytes and back, then try input that must be refused.
 */
#include <gtest/gtest.h>

#include "models/CaptureMode.h"
#include "models/CaptureResult.h"
#include "models/ImageFormat.h"

namespace {

TEST(CaptureModeTest, ParsesOnlyTheExactRawValues) {
    struct Case {
        const char* text;
        std::optional<CaptureMode> expected;
    };
    const Case cases[] = {
        {"Area", CaptureMode::area},
        {"Window", CaptureMode::window},
        {"Full Screen", CaptureMode::fullScreen},
        {"full screen", std::nullopt},
        {"FullScreen", std::nullopt},
        {"fullScreen", std::nullopt},
        {" Area", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureModes::fromRawValue(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
    // The round trip also covers a mode that is in allCases but has no row in the table above.
    for (const CaptureMode mode : CaptureModes::allCases) {
        EXPECT_EQ(CaptureModes::fromRawValue(CaptureModes::rawValue(mode)), mode);
    }
}

TEST(ImageFormatTest, ParsesOnlyTheExactRawValues) {
    EXPECT_EQ(ImageFormats::fromRawValue(QStringLiteral("JPG")), ImageFormat::jpg);
    EXPECT_EQ(ImageFormats::fromRawValue(QStringLiteral("PNG")), ImageFormat::png);
    EXPECT_EQ(ImageFormats::fromRawValue(QStringLiteral("jpg")), std::nullopt);
    EXPECT_EQ(ImageFormats::fromRawValue(QStringLiteral("JPEG")), std::nullopt);
    // The extension is not the raw value: "jpg" is right for a file name, yet it does not parse as
    // a format above.
    EXPECT_EQ(ImageFormats::fileExtension(ImageFormat::jpg), QStringLiteral("jpg"));
    EXPECT_EQ(ImageFormats::fileExtension(ImageFormat::png), QStringLiteral("png"));
}

class CaptureResultTest : public ::testing::Test {
protected:
    CapturedImagePointer image = [] {
        QImage bitmap(4, 3, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        return CapturedImage::fromImage(bitmap);
    }();
    QDateTime now{QDate(2025, 3, 3), QTime(14, 5, 9)};
};

TEST_F(CaptureResultTest, WithoutANameGetsTheDatedDefault) {
    const CaptureResult result(image, std::nullopt, std::nullopt, now);
    // The time 14:05:09 appears with dots and keeps its leading zeros.
    EXPECT_EQ(result.displayName(), QStringLiteral("Clipwren 2025-03-03 at 14.05.09"));
    EXPECT_EQ(result.timestamp(), now);
    EXPECT_FALSE(result.savedURL().has_value());
}

TEST_F(CaptureResultTest, RecordsOfOneImageAreDifferentCapturesThatShareIt) {
    const CaptureResult first(image, std::nullopt, std::nullopt, now);
    const CaptureResult second(image, std::nullopt, std::nullopt, now);
    // Image and time are equal here, so the id cannot be derived from them.
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(first.image(), second.image());
}

TEST_F(CaptureResultTest, CopiesChangeIndependently) {
    const QUrl location = QUrl::fromLocalFile(QStringLiteral("/home/user/Desktop/Shot.png"));
    const CaptureResult original(image, location, QStringLiteral("Shot"), now);
    CaptureResult copy = original;
    copy.setDisplayName(QStringLiteral("Renamed"));
    copy.setSavedURL(std::nullopt);

    EXPECT_EQ(original.displayName(), QStringLiteral("Shot"));
    EXPECT_EQ(original.savedURL(), location);
    // The id travels with the copy, so a renamed copy still counts as the same capture.
    EXPECT_EQ(copy.id(), original.id());
}

TEST(CapturedImageTest, KeepsTheEncodedBytesAndASmallThumbnail) {
    QImage bitmap(1600, 900, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    const auto fromBitmap = CapturedImage::fromImage(bitmap);
    ASSERT_TRUE(fromBitmap);

    const auto image = CapturedImage::fromEncoded(fromBitmap->encoded());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->encoded(), fromBitmap->encoded());
    EXPECT_EQ(image->encodedFormat(), QByteArray("png"));
    EXPECT_EQ(image->pixelSize(), QSize(1600, 900));
    // The width is the longer edge of a 1600 by 900 picture, so checking it bounds the height too.
    EXPECT_LE(image->thumbnail().width(), CapturedImage::thumbnailMaximumEdge);
    EXPECT_EQ(image->decode().pixelColor(800, 450), QColor(Qt::blue));
}

TEST(CapturedImageTest, RejectsWhatIsNotAnImage) {
    EXPECT_FALSE(CapturedImage::fromEncoded(QByteArray()));
    EXPECT_FALSE(CapturedImage::fromEncoded(QByteArray("not an image at all")));

    QImage bitmap(64, 64, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    const QByteArray png = CapturedImage::fromImage(bitmap)->encoded();
    // Half of the file still begins with the PNG signature, so recognising the format is not
    // enough to refuse it.
    EXPECT_FALSE(CapturedImage::fromEncoded(png.left(png.size() / 2))) << "a truncated PNG";
    EXPECT_FALSE(CapturedImage::fromFile(QStringLiteral("/nonexistent/Clipwren.png")));
}

}  // namespace
