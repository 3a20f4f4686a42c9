/*
 * Checks the size, the pixels and the PPM form of the capture tool's thumbnails, partly against
 * fixed numbers and partly against StreamingThumbnail, the app's own code for the same job.
 * Pictures are built in memory, from listed bytes or from a generator seeded by their size, so a
 * failure comes back with the same pixels. The comparison with the app goes through a PNG encode
 * and decode, so it depends on ParallelPngWriter as well.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "models/StreamingThumbnail.h"
#include "platform/linux/capturetool/CaptureThumbnail.h"
#include "platform/linux/capturetool/ParallelPngWriter.h"

namespace {

using Size = CaptureThumbnail::Size;

// The list must hold width * height * 3 bytes: red, green and blue of each pixel, row after row.
RgbImage imageOf(int width, int height, std::vector<std::uint8_t> pixels) {
    RgbImage image{width, height, ByteBuffer(pixels.begin(), pixels.end())};
    return image;
}

RgbImage speckled(int width, int height) {
    RgbImage image{width, height, ByteBuffer(std::size_t(width) * height * 3)};
    // The seed depends on the size alone (5 x 4 gives 5 * 31 + 4 = 159), so each size has one
    // fixed picture.
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    // About one byte in five is random. The others come from the pixel index modulo 251, XORed
    // with the channel: byte 16 is channel 1 of pixel 5 and becomes 5 ^ 1 = 4.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Runs of one colour with noise in them, so boxes average to anything.
        image.pixels[i] = random() % 5 == 0 ? static_cast<std::uint8_t>(random())
                                            : static_cast<std::uint8_t>((i / 3 % 251) ^ i % 3);
    }
    return image;
}

struct SizeCase {
    Size picture;
    Size thumbnail;
};

class CaptureThumbnailSizeTest : public testing::TestWithParam<SizeCase> {};

// The app takes a thumbnail only at the size it would have made itself.
TEST_P(CaptureThumbnailSizeTest, FitsAsTheAppDoes) {
    const SizeCase& c = GetParam();

    const Size fitted = CaptureThumbnail::fittingSize(c.picture);

    EXPECT_EQ(fitted, c.thumbnail) << fitted.width << "x" << fitted.height;
    // The app is asked as well as the table, so changing the rule on one side only fails here.
    const StreamingThumbnail::Size app = StreamingThumbnail::fittingSize(
        {c.picture.width, c.picture.height}, CaptureThumbnail::longestEdge);
    EXPECT_EQ(fitted, (Size{app.width, app.height}));
}

// The shorter edge is scaled in whole numbers: 1366 x 768 gives 768 * 640 / 1366 = 359.8, so 359.
// For 5000 x 7 the result is 0.9, which would round down to 0 and is raised to 1.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptureThumbnailSizeTest,
                         testing::Values(
                             // Small enough already: never enlarged.
                             SizeCase{{1, 1}, {1, 1}}, SizeCase{{640, 640}, {640, 640}},
                             SizeCase{{640, 3}, {640, 3}}, SizeCase{{17, 640}, {17, 640}},
                             // The longest edge becomes 640, the other is rounded down.
                             SizeCase{{641, 641}, {640, 640}}, SizeCase{{3840, 2160}, {640, 360}},
                             SizeCase{{1366, 768}, {640, 359}}, SizeCase{{768, 1366}, {359, 640}},
                             SizeCase{{2560, 1080}, {640, 270}}, SizeCase{{1281, 640}, {640, 319}},
                             // Never below one pixel a side.
                             SizeCase{{32767, 1}, {640, 1}}, SizeCase{{1, 32767}, {1, 640}},
                             SizeCase{{5000, 7}, {640, 1}}, SizeCase{{3, 2000}, {1, 640}}));

TEST(CaptureThumbnailTest, AveragesEachBoxRounded) {
    // 3 x 2 into 2 x 1: column 0 and 1 fall into the first box, column 2 into
    // the second; both rows into the one row.
    const RgbImage image = imageOf(3, 2,
                                   {
                                       0, 10, 255, 1, 20, 255, 100, 7, 0,  //
                                       0, 30, 254, 0, 41, 255, 101, 8, 1,  //
                                   });

    const RgbImage thumbnail = CaptureThumbnail::shrink(image, {2, 1});

    ASSERT_EQ(thumbnail.width, 2);
    ASSERT_EQ(thumbnail.height, 1);
    // (0+1+0+0)/4 = 0.25 -> 0; (10+20+30+41)/4 = 25.25 -> 25; (255*3+254)/4 =
    // 254.75 -> 255; (100+101)/2 = 100.5 -> 101 (halves round up); 7.5 -> 8; 0.5 -> 1.
    const std::vector<std::uint8_t> expected{0, 25, 255, 101, 8, 1};
    EXPECT_EQ(std::vector<std::uint8_t>(thumbnail.pixels.begin(), thumbnail.pixels.end()),
              expected);
}

TEST(CaptureThumbnailTest, APictureThatFitsIsCopied) {
    const RgbImage image = speckled(5, 4);

    // The target is the picture's own size, so a box is a single pixel and averaging must change
    // nothing.
    const RgbImage thumbnail = CaptureThumbnail::shrink(image, {5, 4});

    EXPECT_EQ(thumbnail.pixels, image.pixels);
}

// The same pixels the app gets when it decodes the capture's PNG and shrinks
// it itself: whole boxes, boxes one pixel apart in size, thin pictures.
TEST(CaptureThumbnailTest, MatchesTheAppsOwnThumbnailOfThePng) {
    // 3840 x 2160 divides evenly into boxes of 6 x 6, while 1366 / 640 = 2.13 mixes boxes two and
    // three pixels wide. 300 x 200 is not shrunk at all.
    for (const Size picture : {Size{1366, 768}, Size{1283, 700}, Size{3840, 2160}, Size{700, 3},
                               Size{5, 1900}, Size{641, 641}, Size{300, 200}}) {
        SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height));
        const RgbImage image = speckled(picture.width, picture.height);
        const std::vector<std::uint8_t> png = ParallelPngWriter().encode(image);

        const RgbImage ours =
            CaptureThumbnail::shrink(image, CaptureThumbnail::fittingSize(picture));
        const auto app =
            StreamingThumbnail::fromPng(png.data(), png.size(), CaptureThumbnail::longestEdge);

        // These must hold before the loop, which indexes both buffers by our size.
        ASSERT_TRUE(app.has_value());
        ASSERT_EQ(app->size.width, ours.width);
        ASSERT_EQ(app->size.height, ours.height);
        // The app's pixels take four bytes and ours three, so pixel 2 starts at byte 8 there and
        // at byte 6 here; alpha is not compared. ASSERT stops at the first difference instead of
        // reporting up to 230400 pixels.
        for (std::size_t i = 0; i < std::size_t(ours.width) * ours.height; ++i) {
            ASSERT_EQ(app->rgba[i * 4 + 0], ours.pixels[i * 3 + 0]) << "pixel " << i;
            ASSERT_EQ(app->rgba[i * 4 + 1], ours.pixels[i * 3 + 1]) << "pixel " << i;
            ASSERT_EQ(app->rgba[i * 4 + 2], ours.pixels[i * 3 + 2]) << "pixel " << i;
        }
    }
}

TEST(CaptureThumbnailTest, PpmIsABinaryP6WithMaximum255) {
    const RgbImage image = imageOf(2, 1, {1, 2, 3, 250, 251, 252});

    const std::vector<std::uint8_t> ppm = CaptureThumbnail::ppm(image);

    // A single newline must separate the 255 from the raw bytes, since a reader takes whatever
    // follows it as pixel data.
    const std::string expectedHeader = "P6\n2 1\n255\n";
    std::vector<std::uint8_t> expected(expectedHeader.begin(), expectedHeader.end());
    expected.insert(expected.end(), {1, 2, 3, 250, 251, 252});
    EXPECT_EQ(ppm, expected);
}

}  // namespace
