/*
 * Checks SlurpGeometry in both directions: parse turns text such as "10,20 300x200" into a
 * CaptureRect or gives nothing, and format writes the text. The parse cases come from a table
 * built by reads and refuses, and a last test joins the two directions.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CaptureRectPrinting.h"
#include "platform/linux/capturetool/SlurpGeometry.h"

namespace {

struct GeometryCase {
    std::string text;
    std::optional<CaptureRect> rect;
};

class SlurpGeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(SlurpGeometryTest, ReadsSlurpsAnswer) {
    const GeometryCase& expected = GetParam();

    EXPECT_EQ(SlurpGeometry::parse(expected.text), expected.rect) << '"' << expected.text << '"';
}

GeometryCase reads(std::string text, CaptureRect rect) {
    return {std::move(text), rect};
}
GeometryCase refuses(std::string text) {
    return {std::move(text), std::nullopt};
}

// One final newline is accepted, two are not. The far edge must fit a 32-bit int as well:
// 2147483646 + 1 is the largest value that does, while 2147483647 + 1 and 2147483000 + 1000 go
// past it. The explicit length 8 keeps the zero byte after the seven visible characters.
INSTANTIATE_TEST_SUITE_P(
    Answers, SlurpGeometryTest,
    testing::Values(
        reads("100,100 301x201", {100, 100, 301, 201}),
        reads("100,100 301x201\n", {100, 100, 301, 201}),
        reads("-1600,-20 1600x900\n", {-1600, -20, 1600, 900}), reads("0,0 0x0", {0, 0, 0, 0}),
        reads("2147483646,0 1x1", {2147483646, 0, 1, 1}), refuses(""), refuses("\n"),
        refuses("100,100 301x201\n\n"), refuses("100,100 301x201 "), refuses(" 100,100 301x201"),
        refuses("100,100\n301x201"), refuses("100,100 301X201"), refuses("100 100 301x201"),
        refuses("100,100 301x"), refuses("100,100 x201"), refuses("100,100 301"),
        refuses("100,100 -301x201"), refuses("100,100 301x-201"), refuses("+100,100 301x201"),
        refuses("1e2,100 301x201"), refuses("100,100 301x201x5"), refuses("100,100,301,201"),
        refuses("selection cancelled"), refuses("99999999999,0 1x1"), refuses("2147483647,0 1x1"),
        refuses("0,2147483000 1x1000"), refuses(std::string("1,2 3x4\0", 8))));

TEST(SlurpGeometryFormatTest, WritesWhatSlurpAndGrimRead) {
    EXPECT_EQ(SlurpGeometry::format({10, 20, 300, 200}), "10,20 300x200");
    EXPECT_EQ(SlurpGeometry::format({-1600, -5, 1600, 900}), "-1600,-5 1600x900");
}

// A negative x takes the sign through both directions.
TEST(SlurpGeometryFormatTest, ReadsBackWhatItWrites) {
    const CaptureRect rect{-7, 3, 11, 13};

    EXPECT_EQ(SlurpGeometry::parse(SlurpGeometry::format(rect)), rect);
}

}  // namespace
