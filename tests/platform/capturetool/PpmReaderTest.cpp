/*
 * Feeds byte strings to PpmReader::read and checks that whole binary PPM pictures with a maximum
 * of 255 come back with their exact size and samples, while the other inputs give no image. The
 * helpers good and bad build the table: good joins a header to the pixels it expects back, and bad
 * leaves the width at zero. The single test body branches on that zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/linux/capturetool/PpmReader.h"

namespace {

// Six bytes of a 2x1 picture whose samples are all different and include
// bytes that look like header text (whitespace, '#', a digit).
const std::string twoPixels("\x0a\x20#9\xff\x00", 6);

struct PpmCase {
    const char* name;
    std::string bytes;
    // 0 when the reader must refuse the bytes.
    int width = 0;
    int height = 0;
    std::string pixels;
};

ByteBuffer bufferOf(const std::string& bytes) {
    return ByteBuffer(bytes.begin(), bytes.end());
}

class PpmReaderTest : public testing::TestWithParam<PpmCase> {};

TEST_P(PpmReaderTest, ReadsOnlyWholeEightBitPictures) {
    const PpmCase& expected = GetParam();

    const std::optional<RgbImage> image = PpmReader::read(bufferOf(expected.bytes));

    // Width zero doubles as the mark for a refusal, so a case that should be read needs a width
    // above zero.
    if (expected.width == 0) {
        EXPECT_FALSE(image.has_value());
        return;
    }
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, expected.width);
    EXPECT_EQ(image->height, expected.height);
    // The sizes must agree before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(image->pixels.size(), expected.pixels.size());
    EXPECT_EQ(0, std::memcmp(image->pixels.data(), expected.pixels.data(), expected.pixels.size()));
}

PpmCase good(const char* name, std::string header, int width, int height, std::string pixels) {
    return {name, header + pixels, width, height, pixels};
}
PpmCase bad(const char* name, std::string bytes) {
    return {name, std::move(bytes), 0, 0, {}};
}

// The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0, but byte 256 is 1792 + 1,
// stored as 1. Data shifted by 256 bytes therefore does not compare equal.
std::string pattern(std::size_t size) {
    std::string pixels(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        pixels[i] = static_cast<char>(i * 7 + i / 251);
    }
    return pixels;
}

// The samples in twoPixels begin with a newline and a space, so a reader that skips more than one
// whitespace byte after the maximum loses pixels. SixteenBitSamples carries 2 * 3 * 2 = 12 bytes,
// the full amount for two-byte samples, so its refusal is not about missing data.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PpmReaderTest,
    testing::Values(
        good("AsGrimWritesIt", "P6\n2 1\n255\n", 2, 1, twoPixels),
        good("Larger", "P6\n640 480\n255\n", 640, 480, pattern(640 * 480 * 3)),
        good("Comments", "P6 # by grim\n#another line\n2\t1 # width height\r\n\f255\n", 2, 1,
             twoPixels),
        good("CommentBeforeTheRaster", "P6\n2 1\n255# its line end ends the header\n", 2, 1,
             twoPixels),
        good("LeadingZeros", "P6\n002 001\n0255\n", 2, 1, twoPixels),
        good("TallAndNarrow", "P6 1 2 255\r", 1, 2, twoPixels), bad("Empty", ""),
        bad("WrongMagic", "P3\n2 1\n255\n" + twoPixels),
        bad("GreyMagic", "P5\n2 1\n255\n" + twoPixels),
        bad("LowerCaseMagic", "p6\n2 1\n255\n" + twoPixels), bad("PngInstead", "\x89PNG\r\n\x1a\n"),
        bad("NoSpaceAfterMagic", "P62 1\n255\n" + twoPixels),
        bad("SixteenBitSamples", "P6\n2 1\n65535\n" + twoPixels + twoPixels),
        bad("OtherEightBitMaximum", "P6\n2 1\n254\n" + twoPixels),
        bad("MaximumAboveSixteenBits", "P6\n2 1\n65536\n" + twoPixels),
        bad("Truncated", "P6\n2 1\n255\n" + twoPixels.substr(0, 5)),
        bad("HeaderOnly", "P6\n2 1\n255\n"), bad("HeaderCutShort", "P6\n2 1\n255"),
        bad("NoHeight", "P6\n2\n"), bad("TrailingBytes", "P6\n2 1\n255\n" + twoPixels + "\n"),
        bad("TwoPictures", "P6\n2 1\n255\n" + twoPixels + "P6\n2 1\n255\n" + twoPixels),
        bad("ZeroWidth", "P6\n0 1\n255\n"), bad("ZeroHeight", "P6\n2 0\n255\n"),
        bad("NegativeWidth", "P6\n-2 1\n255\n" + twoPixels),
        bad("AbsurdSize", "P6\n100000 100000\n255\n" + twoPixels),
        bad("SizeBeyondAnyInteger", "P6\n184467440737095516160 1\n255\n" + twoPixels),
        bad("JustBeyondTheLimit",
            "P6\n" + std::to_string(PpmReader::maximumPixelBytes / 3 + 1) + " 1\n255\n"),
        bad("EndlessComment", "P6\n#" + std::string(PpmReader::maximumHeaderBytes, 'c') +
                                  "\n2 1\n255\n" + twoPixels)),
    [](const testing::TestParamInfo<PpmCase>& testCase) {
        // GoogleTest needs unique names made of letters and digits, which the case names must keep
        // to.
        return std::string(testCase.param.name);
    });

}  // namespace
