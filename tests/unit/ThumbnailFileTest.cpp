/*
 * Feeds ThumbnailFile::read small binary PPM files built in memory and checks that it accepts only
 * the exact size asked for, with a strict header and the exact number of pixel bytes. Accepted
 * pixels come back as RGBA, and refusals as an empty optional. The helpers join a text header to
 * counted pixel bytes, so that a case can break one rule at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/ThumbnailFile.h"

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A P6 file of the given header whose pixels count up from 1.
std::vector<std::uint8_t> ppm(const std::string& header, std::size_t pixelBytes) {
    std::vector<std::uint8_t> file = bytes(header);
    for (std::size_t i = 0; i < pixelBytes; ++i) {
        // The cast wraps past 255, so large files stay valid: index 254 gives 255 and index 255
        // gives 0.
        file.push_back(static_cast<std::uint8_t>(i + 1));
    }
    return file;
}

TEST(ThumbnailFileTest, AWholeFileOfTheExpectedSizeGivesOpaquePixels) {
    const auto file = ppm("P6\n2 1\n255\n", 6);

    const auto pixels = ThumbnailFile::read(file.data(), file.size(), {2, 1});

    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->size, (StreamingThumbnail::Size{2, 1}));
    EXPECT_FALSE(pixels->hasAlpha);
    // Three bytes a pixel become four, with 255 put in as alpha after each triple.
    EXPECT_EQ(pixels->rgba, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(ThumbnailFileTest, AnythingButExactlyThatIsRefused) {
    // The wrong sizes carry the pixel bytes their own header calls for, such as 3 x 1 x 3 = 9, so
    // it is the mismatch with the expected size that refuses them and not the length.
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"another magic number", ppm("P3\n2 1\n255\n", 6)},
        {"another width", ppm("P6\n3 1\n255\n", 9)},
        {"another height", ppm("P6\n2 2\n255\n", 12)},
        {"sixteen bits a channel", ppm("P6\n2 1\n65535\n", 12)},
        {"cut short", ppm("P6\n2 1\n255\n", 5)},
        {"longer than its pixels", ppm("P6\n2 1\n255\n", 7)},
        {"header only", bytes("P6\n2 1\n255")},
        {"no space after the magic number", ppm("P62 1\n255\n", 6)},
        {"a comment", ppm("P6\n# made here\n2 1\n255\n", 6)},
        {"a side past int", ppm("P6\n99999999999 1\n255\n", 6)},
        {"a sign", ppm("P6\n+2 1\n255\n", 6)},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(ThumbnailFile::read(testCase.file.data(), testCase.file.size(), {2, 1}))
            << testCase.what;
    }
}

TEST(ThumbnailFileTest, TheLargestFileFitsTheLargestThumbnail) {
    // 1,228,800 pixel bytes after a header of 15.
    const auto file = ppm("P6\n640 640\n255\n", 640 * 640 * 3);
    EXPECT_LE(file.size(), ThumbnailFile::largestSize(640));
    EXPECT_TRUE(ThumbnailFile::read(file.data(), file.size(), {640, 640}));
}

}  // namespace
