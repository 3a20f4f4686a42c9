/*
 * Encodes generated RGB images with PngEncoder and checks that Qt's PNG reader gives back the same
 * pixels. Each EncoderCase chooses the size, the content, the row filter and the compression
 * level, and one test body runs them all. Where pngcheck is installed, the same bytes are also
 * written to a temporary file and checked by it. A separate test expects CaptureFailure for images
 * whose buffer does not fit their size.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <random>

#include "platform/linux/capturetool/CaptureFailure.h"
#include "platform/linux/capturetool/PngEncoder.h"
#include "support/TestFiles.h"

namespace {

enum class Pattern { Noise, Gradient, Solid };

// The generator is seeded from the size, so a 7 x 3 noise image starts from 7 * 131 + 3 = 920 on
// each run and a failing case can be repeated with the same bytes.
RgbImage makeImage(int width, int height, Pattern pattern) {
    RgbImage image{width, height, ByteBuffer(std::size_t(width) * height * 3)};
    std::mt19937 random(static_cast<unsigned>(width * 131 + height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are packed without padding: at width 7, pixel (2, 1) starts at byte (1 * 7 + 2)
            // * 3 = 27.
            std::uint8_t* pixel = image.pixels.data() + (std::size_t(y) * width + x) * 3;
            switch (pattern) {
                case Pattern::Noise:
                    pixel[0] = static_cast<std::uint8_t>(random());
                    pixel[1] = static_cast<std::uint8_t>(random());
                    pixel[2] = static_cast<std::uint8_t>(random());
                    break;
                case Pattern::Gradient:
                    // The casts keep the low eight bits, so the ramp wraps: x = 37 gives 259,
                    // stored as 3.
                    pixel[0] = static_cast<std::uint8_t>(x * 7);
                    pixel[1] = static_cast<std::uint8_t>(y * 5);
                    pixel[2] = static_cast<std::uint8_t>((x ^ y) * 3);
                    break;
                case Pattern::Solid:
                    pixel[0] = 0xfe;
                    pixel[1] = 0x01;
                    pixel[2] = 0x80;
                    break;
            }
        }
    }
    return image;
}

// A failed ASSERT here returns from this helper only; the calling test is marked as failed but
// runs on.
void expectSamePixels(const QImage& decoded, const RgbImage& original) {
    ASSERT_EQ(decoded.width(), original.width);
    ASSERT_EQ(decoded.height(), original.height);
    // QImage aligns its scan lines to four bytes, so a 7-pixel row has 21 bytes of samples in a
    // 24-byte line. Comparing row by row leaves the padding out.
    const QImage rgb = decoded.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < original.height; ++y) {
        ASSERT_EQ(0, std::memcmp(rgb.constScanLine(y), original.row(y), original.rowBytes()))
            << "row " << y;
    }
}

struct EncoderCase {
    int width;
    int height;
    Pattern pattern;
    PngEncoder::RowFilter filter;
    int level;
};

class PngEncoderTest : public testing::TestWithParam<EncoderCase> {};

TEST_P(PngEncoderTest, QtDecodesExactlyThePixelsAndPngcheckAccepts) {
    const EncoderCase& c = GetParam();
    const RgbImage image = makeImage(c.width, c.height, c.pattern);

    const std::vector<std::uint8_t> png = PngEncoder({c.level, c.filter}).encode(image);

    const QByteArray bytes(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(bytes, "PNG"));
    expectSamePixels(decoded, image);

    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    // Without the tool the case passes on Qt's decoding alone.
    if (pngcheck.isEmpty()) {
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.png"));
    TestFiles::writeFile(path, bytes);
    QProcess check;
    check.start(pngcheck, {path});
    // This is false when the program could not start or runs past ten seconds, and the exit code
    // would then mean nothing.
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

using Filter = PngEncoder::RowFilter;

// The thin sizes exercise the filters at the edges: 333 x 1 has no row above, and 1 x 257 has no
// pixel to the left.
INSTANTIATE_TEST_SUITE_P(Images, PngEncoderTest,
                         testing::Values(EncoderCase{1, 1, Pattern::Noise, Filter::Up, 1},
                                         EncoderCase{1, 1, Pattern::Solid, Filter::Paeth, 1},
                                         EncoderCase{7, 3, Pattern::Noise, Filter::Sub, 1},
                                         EncoderCase{7, 3, Pattern::Gradient, Filter::Average, 6},
                                         EncoderCase{333, 1, Pattern::Gradient, Filter::Paeth, 1},
                                         EncoderCase{1, 257, Pattern::Noise, Filter::Up, 1},
                                         EncoderCase{101, 77, Pattern::Gradient, Filter::None, 1},
                                         EncoderCase{101, 77, Pattern::Gradient, Filter::Up, 1},
                                         EncoderCase{101, 77, Pattern::Noise, Filter::Paeth, 12},
                                         // Noise compresses to more than one IDAT chunk.
                                         EncoderCase{700, 600, Pattern::Noise,
                                                     PngEncoder::Options{}.filter,
                                                     PngEncoder::Options{}.compressionLevel}));

TEST(PngEncoderErrorTest, RefusesAnImageWithoutPixels) {
    EXPECT_THROW(PngEncoder().encode(RgbImage{}), CaptureFailure);
    // A 4 x 4 image needs 4 * 4 * 3 = 48 bytes, so ten are too few.
    EXPECT_THROW(PngEncoder().encode(RgbImage{4, 4, ByteBuffer(10)}), CaptureFailure);
}

}  // namespace
