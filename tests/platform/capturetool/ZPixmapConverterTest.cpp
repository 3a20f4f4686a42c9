/*
 * Converts small hand-written server rows with ZPixmapConverter and compares the result with the
 * expected RGB bytes. Each FormatCase describes one pixel layout and two pixels in it; the test
 * doubles the row to get a 2 x 2 image, so that stride and byte order are both covered. Layouts
 * that lack a colour mask must throw when the converter is constructed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/capturetool/CaptureFailure.h"
#include "platform/linux/capturetool/ZPixmapConverter.h"

namespace {

struct FormatCase {
    const char* name;
    ZPixmapFormat format;
    // Two pixels of one row as the server sends them, padding included.
    std::vector<std::uint8_t> serverRow;
    // The same two pixels as RGB.
    std::vector<std::uint8_t> rgb;
};

class ZPixmapConverterTest : public testing::TestWithParam<FormatCase> {};

TEST_P(ZPixmapConverterTest, ReadsTheServersLayout) {
    const FormatCase& c = GetParam();
    const ZPixmapConverter converter(c.format);
    // The sizes must match before convert walks the buffer by this stride. Two 24-bit pixels take
    // 6 bytes, padded to 8 for a 32-bit row unit.
    ASSERT_EQ(converter.serverRowBytes(2), c.serverRow.size());
    // Two identical rows check that the row stride includes the padding.
    std::vector<std::uint8_t> server = c.serverRow;
    server.insert(server.end(), c.serverRow.begin(), c.serverRow.end());

    // The output has no padding: 2 * 2 pixels of 3 bytes make 12.
    std::vector<std::uint8_t> rgb(12);
    converter.convert(server.data(), 2, 2, rgb.data());

    std::vector<std::uint8_t> expected = c.rgb;
    expected.insert(expected.end(), c.rgb.begin(), c.rgb.end());
    EXPECT_EQ(rgb, expected);
}

// In the first case the bytes 30 20 10 ee form 0xee102030, and the red mask picks 0x10; the top
// byte lies outside the masks and is ignored. In Rgb565 the bytes 1f 00 form 0x001f, a full
// five-bit blue, which must widen to 0xff and not stay at 31.
INSTANTIATE_TEST_SUITE_P(
    Formats, ZPixmapConverterTest,
    testing::Values(FormatCase{"TrueColor32LittleEndian",
                               {32, false, 0xff0000, 0x00ff00, 0x0000ff, 32},
                               {0x30, 0x20, 0x10, 0xee, 0x03, 0x02, 0x01, 0x00},
                               {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}},
                    FormatCase{"TrueColor32BigEndian",
                               {32, true, 0xff0000, 0x00ff00, 0x0000ff, 32},
                               {0xee, 0x10, 0x20, 0x30, 0x00, 0x01, 0x02, 0x03},
                               {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}},
                    FormatCase{"Bgr32",
                               {32, false, 0x0000ff, 0x00ff00, 0xff0000, 32},
                               {0x10, 0x20, 0x30, 0x00, 0x01, 0x02, 0x03, 0x00},
                               {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}},
                    FormatCase{"Packed24PaddedTo32Bits",
                               {24, false, 0xff0000, 0x00ff00, 0x0000ff, 32},
                               {0x30, 0x20, 0x10, 0x03, 0x02, 0x01, 0x00, 0x00},
                               {0x10, 0x20, 0x30, 0x01, 0x02, 0x03}},
                    FormatCase{"Rgb565",
                               {16, false, 0xf800, 0x07e0, 0x001f, 32},
                               {0xff, 0xff, 0x1f, 0x00},
                               {0xff, 0xff, 0xff, 0x00, 0x00, 0xff}}),
    [](const testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST(ZPixmapConverterErrorTest, RefusesLayoutsWithoutColourMasks) {
    EXPECT_THROW(ZPixmapConverter({8, false, 0, 0, 0, 32}), CaptureFailure);
    // One empty mask is enough for a refusal, even at a depth of 32.
    EXPECT_THROW(ZPixmapConverter({32, false, 0xff0000, 0x00ff00, 0, 32}), CaptureFailure);
}

}  // namespace
