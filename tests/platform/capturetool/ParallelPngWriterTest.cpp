/*
 * Checks the parallel PNG writer by encoding generated pictures and reading them back with code
 * that is not its own. An image goes through the writer into a sink that collects the bytes; the
 * chunks are then walked by hand, the joined zlib stream is inflated by libdeflate, and libspng
 * decodes the pixels for comparison with the source. This is repeated over many shapes, thread
 * counts and piece counts, since how the work is cut must not show in the picture. The remaining
 * tests cover a sink that refuses, images without enough pixels, and the joining of Adler-32
 * checksums.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <spng.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/linux/capturetool/CaptureFailure.h"
#include "platform/linux/capturetool/ParallelPngWriter.h"

namespace {

enum class Content { Noise, Busy, Flat };

const char* nameOf(Content content) {
    switch (content) {
        case Content::Noise:
            return "noise";
        case Content::Busy:
            return "busy";
        case Content::Flat:
            // Leaves the switch so that the function ends in a return on every path. With no
            // default label, a compiler can still warn when a new enumerator is not handled.
            break;
    }
    return "flat";
}

// Noise does not compress at all; busy is a desktop's mix of flat areas,
// gradients and speckles of text; flat is one colour with a few lines.
RgbImage makeImage(int width, int height, Content content) {
    RgbImage image{width, height, ByteBuffer(std::size_t(width) * height * 3)};
    // The seed depends on the size alone, so a failing shape gives the same pixels on the next
    // run: 3 by 5 seeds with 23762.
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel and no padding between rows: at width 77, the pixel x = 2, y = 1
            // starts at byte (77 + 2) * 3 = 237.
            std::uint8_t* pixel = image.pixels.data() + (std::size_t(y) * width + x) * 3;
            switch (content) {
                case Content::Noise:
                    for (int c = 0; c < 3; ++c) {
                        pixel[c] = static_cast<std::uint8_t>(random());
                    }
                    break;
                case Content::Busy: {
                    // Cells of 9 by 13 pixels; those whose column and row numbers add up to a
                    // multiple of three are speckled, about one pixel in four. At x = 10, y = 27
                    // the sum is 1 + 2 = 3, so the pixel may be dark. Elsewhere the && skips
                    // random(), so changing the cells changes the numbers drawn later.
                    const bool text = (x / 9 + y / 13) % 3 == 0 && random() % 4 == 0;
                    // The cast wraps at 256, which turns the slope into repeated ramps: x = 3839,
                    // y = 599 gives 1033, stored as 9.
                    pixel[0] = text ? 0x20 : static_cast<std::uint8_t>(x / 4 + y / 8);
                    pixel[1] = text ? 0x20 : static_cast<std::uint8_t>((x ^ y) >> 3);
                    pixel[2] = text ? 0x28 : static_cast<std::uint8_t>(y / 3);
                    break;
                }
                case Content::Flat: {
                    // Row 0 and column 0 are lines, so an image one pixel wide or high has the
                    // line colour throughout.
                    const bool line = y % 97 == 0 || x % 211 == 0;
                    pixel[0] = line ? 0x00 : 0xee;
                    pixel[1] = line ? 0x40 : 0xee;
                    pixel[2] = line ? 0x80 : 0xef;
                    break;
                }
            }
        }
    }
    return image;
}

// Reads four bytes without a bounds check, so the caller must know that they exist. Each byte is
// widened before its shift, since a shifted plain byte would be a signed int and 0x89 << 24 does
// not fit one. The bytes 00 00 00 0d give 13.
std::uint32_t bigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Walks the chunks (each CRC checked, IHDR first, IEND last, every IDAT within
// 1 MiB) and returns the zlib stream the IDAT chunks carry.
std::vector<std::uint8_t> zlibStreamOf(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> zlib;
    EXPECT_GE(png.size(), sizeof signature);
    EXPECT_EQ(0, std::memcmp(png.data(), signature, sizeof signature));
    std::vector<std::string> types;
    std::size_t at = sizeof signature;
    // A chunk is 12 bytes besides its data: length, type and CRC, four each.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndianAt(png, at);
        // Must come before the CRC and the copy, which trust the length. ADD_FAILURE with a return
        // stands where an ASSERT cannot, because the function returns a value.
        if (at + 12 + length > png.size()) {
            ADD_FAILURE() << "a chunk runs past the end";
            return {};
        }
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        // The CRC covers the type and the data but not the length field.
        const std::uint32_t crc = libdeflate_crc32(0, &png[at + 4], 4 + std::size_t(length));
        EXPECT_EQ(crc, bigEndianAt(png, at + 8 + length)) << type << " at " << at;
        if (type == "IDAT") {
            EXPECT_LE(length, 1u << 20);
            zlib.insert(zlib.end(), png.begin() + std::ptrdiff_t(at + 8),
                        png.begin() + std::ptrdiff_t(at + 8 + length));
        }
        types.push_back(type);
        at += 12 + length;
    }
    // The loop also ends when fewer than 12 bytes remain, so this is what catches stray bytes
    // after the last chunk.
    EXPECT_EQ(at, png.size());
    EXPECT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    return zlib;
}

// Everything a reader checks: the chunks, the zlib stream with its Adler-32
// (libdeflate verifies it), and the pixels as libspng decodes them.
void expectRoundTrip(const std::vector<std::uint8_t>& png, const RgbImage& image) {
    const std::vector<std::uint8_t> zlib = zlibStreamOf(png);
    // Two header bytes and the four of the Adler-32 are the least a zlib stream holds.
    ASSERT_GE(zlib.size(), 6u);
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ(zlib[1], 0x01);
    // PNG puts a filter byte before each row: 77 by 5 pixels make (231 + 1) * 5 = 1160 bytes.
    const std::size_t filteredSize = (image.rowBytes() + 1) * std::size_t(image.height);
    std::vector<std::uint8_t> filtered(filteredSize);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    ASSERT_NE(inflater, nullptr);
    std::size_t inflatedSize = 0;
    // Given a place for the actual size, libdeflate also accepts a stream that ends early, so the
    // size needs its own check below.
    const libdeflate_result inflated = libdeflate_zlib_decompress(
        inflater, zlib.data(), zlib.size(), filtered.data(), filtered.size(), &inflatedSize);
    // Freed before the ASSERT, which would otherwise return past it; the libspng context below is
    // treated alike.
    libdeflate_free_decompressor(inflater);
    ASSERT_EQ(inflated, LIBDEFLATE_SUCCESS);
    EXPECT_EQ(inflatedSize, filteredSize);

    spng_ctx* context = spng_ctx_new(0);
    ASSERT_NE(context, nullptr);
    spng_set_png_buffer(context, png.data(), png.size());
    spng_ihdr header{};
    ASSERT_EQ(spng_get_ihdr(context, &header), 0);
    EXPECT_EQ(header.width, std::uint32_t(image.width));
    EXPECT_EQ(header.height, std::uint32_t(image.height));
    EXPECT_EQ(header.bit_depth, 8);
    EXPECT_EQ(header.color_type, SPNG_COLOR_TYPE_TRUECOLOR);
    std::vector<std::uint8_t> decoded(image.rowBytes() * std::size_t(image.height));
    const int error = spng_decode_image(context, decoded.data(), decoded.size(), SPNG_FMT_RGB8, 0);
    spng_ctx_free(context);
    ASSERT_EQ(error, 0) << spng_strerror(error);
    for (int y = 0; y < image.height; ++y) {
        // Comparing row by row names the first wrong row, and the ASSERT stops there instead of
        // reporting all that follow.
        ASSERT_EQ(
            0, std::memcmp(decoded.data() + image.rowBytes() * y, image.row(y), image.rowBytes()))
            << "row " << y;
    }
}

// Collects the bytes and fails if two threads ever hand some on at once.
struct CheckedSink {
    std::vector<std::uint8_t> bytes;
    std::atomic<bool> inUse{false};
    bool overlapped = false;

    ParallelPngWriter::Sink sink() {
        // The function holds a pointer to this object, so the object must outlive the write that
        // uses it.
        return [this](const std::uint8_t* data, std::size_t size) {
            // exchange sets the flag and returns its old value in one step, so a thread that comes
            // in while another is still inside finds true.
            if (inUse.exchange(true)) {
                overlapped = true;
            }
            bytes.insert(bytes.end(), data, data + size);
            inUse = false;
            return true;
        };
    }
};

using Shape = std::tuple<int, int, Content>;

class ParallelPngWriterTest : public testing::TestWithParam<Shape> {};

// Every thread count and every way of cutting the rows decodes to the same
// pixels, and the bytes are handed on one call at a time.
TEST_P(ParallelPngWriterTest, EveryCutDecodesToThePixelsOnOneOrTwoThreads) {
    const auto [width, height, content] = GetParam();
    const RgbImage image = makeImage(width, height, content);

    // 17 piece counts by 3 thread counts make 51 encodings for each shape. Zero is passed for both
    // as well and has to work like any count.
    for (int pieces = 0; pieces <= 16; ++pieces) {
        for (int threads = 0; threads <= 2; ++threads) {
            SCOPED_TRACE("pieces " + std::to_string(pieces) + ", threads " +
                         std::to_string(threads));
            CheckedSink collected;
            ASSERT_TRUE(ParallelPngWriter({threads, pieces}).write(image, collected.sink()));
            EXPECT_FALSE(collected.overlapped);
            expectRoundTrip(collected.bytes, image);
        }
    }
}

// 5 widths, 4 heights and 3 contents make 60 shapes. The largest, 3840 by 600, has 6912000 bytes
// of pixels, so as noise it needs at least seven IDAT chunks of 1 MiB.
INSTANTIATE_TEST_SUITE_P(Shapes, ParallelPngWriterTest,
                         testing::Combine(testing::Values(1, 2, 3, 77, 3840),
                                          // One row, fewer rows than pieces, many rows; the last
                                          // needs several IDAT chunks for noise.
                                          testing::Values(1, 5, 203, 600),
                                          testing::Values(Content::Noise, Content::Busy,
                                                          Content::Flat)),
                         [](const testing::TestParamInfo<Shape>& shape) {
                             // Names such as 77x203_busy: googletest wants them unique and made of
                             // letters, digits and underscores.
                             return std::to_string(std::get<0>(shape.param)) + "x" +
                                    std::to_string(std::get<1>(shape.param)) + "_" +
                                    nameOf(std::get<2>(shape.param));
                         });

// A sink that refuses (a full disk) stops the writer: it says so, and nothing
// is handed on after the refusal.
TEST(ParallelPngWriterSinkTest, ARefusingSinkStopsTheWriter) {
    const RgbImage image = makeImage(1500, 900, Content::Noise);
    // The reference for the prefix check below. It uses the same settings as the refused runs, so
    // the bytes must not depend on how the threads happen to be timed.
    const std::vector<std::uint8_t> whole = ParallelPngWriter({2, 16}).encode(image);

    for (const double at : {0.0, 0.0001, 0.1, 0.5, 0.9, 0.999}) {
        SCOPED_TRACE(at);
        // Below the full size for each fraction, so some call has to be refused. 0.0 refuses the
        // very first bytes, and 0.999 stops the writer with nearly all of the file handed on.
        const auto limit = static_cast<std::size_t>(double(whole.size()) * at);
        std::vector<std::uint8_t> taken;
        int callsAfterRefusal = 0;
        bool refused = false;
        const bool written = ParallelPngWriter({2, 16}).write(
            image, [&](const std::uint8_t* data, std::size_t size) {
                if (refused) {
                    ++callsAfterRefusal;
                    return false;
                }
                // Refuses a block as a whole before storing any of it, so taken never passes the
                // limit and ends where a block ended.
                if (taken.size() + size > limit) {
                    refused = true;
                    return false;
                }
                taken.insert(taken.end(), data, data + size);
                return true;
            });

        EXPECT_FALSE(written);
        EXPECT_TRUE(refused);
        EXPECT_EQ(callsAfterRefusal, 0);
        EXPECT_LE(taken.size(), limit);
        // What was accepted must be the beginning of the full file, with no block missing or out
        // of order.
        EXPECT_TRUE(std::equal(taken.begin(), taken.end(), whole.begin()));
    }
}

TEST(ParallelPngWriterSinkTest, RefusesAnImageWithoutPixels) {
    // Accepts everything, so a failure cannot come from the sink.
    const auto sink = [](const std::uint8_t*, std::size_t) { return true; };
    EXPECT_THROW(ParallelPngWriter().write(RgbImage{}, sink), CaptureFailure);
    // 4 by 4 pixels need 48 bytes, and only 10 are there.
    EXPECT_THROW(ParallelPngWriter().write(RgbImage{4, 4, ByteBuffer(10)}, sink), CaptureFailure);
}

TEST(ParallelPngWriterAdlerTest, CombinesToTheChecksumOfTheWhole) {
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(300000);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    // Cuts at the ends, around the modulus and its multiples, and anywhere.
    for (const std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(65520),
                                  std::size_t(65521), std::size_t(65522), std::size_t(131042),
                                  std::size_t(150001), bytes.size() - 1, bytes.size()}) {
        const std::uint32_t first = libdeflate_adler32(1, bytes.data(), cut);
        // Started from 1 again, as a thread that does not know the bytes before it would do. The
        // combination has to take out that extra 1 and needs the second part's length, because
        // each earlier byte counts once more for every byte that follows.
        const std::uint32_t second = libdeflate_adler32(1, bytes.data() + cut, bytes.size() - cut);
        EXPECT_EQ(ParallelPngWriter::adler32Combine(first, second, bytes.size() - cut),
                  libdeflate_adler32(1, bytes.data(), bytes.size()))
            << "cut at " << cut;
    }
    // All 0xff bytes drive both sums to their largest.
    const std::vector<std::uint8_t> ones(200000, 0xff);
    // The bytes are all alike, so both parts can be read from the start of the same buffer: 70000
    // + 130000 = 200000.
    EXPECT_EQ(ParallelPngWriter::adler32Combine(libdeflate_adler32(1, ones.data(), 70000),
                                                libdeflate_adler32(1, ones.data(), 130000), 130000),
              libdeflate_adler32(1, ones.data(), ones.size()));
}

}  // namespace
