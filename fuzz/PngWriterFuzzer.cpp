// libFuzzer entry for the capture tool's PNG writer: a picture of a size and
// content taken from the input (1 x 1 up to 8192 wide, any thread count and
// any cut into pieces) goes through the writer, and what comes out must be a
// PNG whose chunks, zlib stream and Adler-32 check out and whose pixels are
// exactly the picture's.
#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/capturetool/ParallelPngWriter.h"

namespace {

// Large enough for a screen-wide run of rows, small enough for many runs a second.
constexpr std::size_t largestPicture = std::size_t{3} << 20;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::uint32_t bigEndianAt(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = value << 8 | (at_ < size_ ? data_[at_++] : 0);
        }
        return value;
    }
    const std::uint8_t* rest() const { return data_ + at_; }
    std::size_t restSize() const { return size_ - std::min(at_, size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

RgbImage pictureFrom(Input& input) {
    const int width = 1 + int(input.take(2) % 8192);
    const int tallest = int(std::max<std::size_t>(1, largestPicture / (std::size_t(width) * 3)));
    const int height = 1 + int(input.take(2) % std::uint32_t(std::min(tallest, 2048)));
    const std::uint32_t style = input.take(1);
    std::uint32_t noise = input.take(4) | 1;
    RgbImage image{width, height, ByteBuffer(std::size_t(width) * height * 3)};
    const std::uint8_t* pattern = input.rest();
    const std::size_t patternSize = input.restSize();
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        // The input's own bytes tiled (flat or repetitive), noise, or the
        // tiles with a sprinkle of noise, as text on a desktop.
        const std::uint8_t tiled = patternSize > 0 ? pattern[i % patternSize] : 0;
        switch (style % 3) {
            case 0:
                image.pixels[i] = tiled;
                break;
            case 1:
                image.pixels[i] = static_cast<std::uint8_t>(noise);
                break;
            default:
                image.pixels[i] = noise % 61 == 0 ? static_cast<std::uint8_t>(noise >> 8) : tiled;
                break;
        }
    }
    return image;
}

void checkPng(const std::vector<std::uint8_t>& png, const RgbImage& image) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    require(png.size() > sizeof signature && !std::memcmp(png.data(), signature, 8));
    std::vector<std::uint8_t> zlib;
    std::size_t at = sizeof signature;
    bool ended = false;
    while (at < png.size()) {
        require(!ended && at + 12 <= png.size());
        const std::uint32_t length = bigEndianAt(&png[at]);
        require(length <= (1u << 20) && at + 12 + length <= png.size());
        require(libdeflate_crc32(0, &png[at + 4], 4 + std::size_t(length)) ==
                bigEndianAt(&png[at + 8 + length]));
        if (!std::memcmp(&png[at + 4], "IDAT", 4)) {
            zlib.insert(zlib.end(), &png[at + 8], &png[at + 8] + length);
        }
        ended = !std::memcmp(&png[at + 4], "IEND", 4);
        at += 12 + length;
    }
    require(ended);

    // libdeflate checks the Adler-32 the pieces' own were combined into.
    const std::size_t filteredSize = (image.rowBytes() + 1) * std::size_t(image.height);
    std::vector<std::uint8_t> filtered(filteredSize);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    require(inflater != nullptr);
    std::size_t inflated = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        inflater, zlib.data(), zlib.size(), filtered.data(), filtered.size(), &inflated);
    libdeflate_free_decompressor(inflater);
    require(result == LIBDEFLATE_SUCCESS && inflated == filteredSize);

    spng_ctx* context = spng_ctx_new(0);
    require(context != nullptr);
    spng_set_png_buffer(context, png.data(), png.size());
    std::vector<std::uint8_t> decoded(image.pixels.size());
    const int error = spng_decode_image(context, decoded.data(), decoded.size(), SPNG_FMT_RGB8, 0);
    spng_ctx_free(context);
    require(error == 0);
    require(!std::memcmp(decoded.data(), image.pixels.data(), decoded.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const int threads = 1 + int(input.take(1) % 2);
    const int pieces = int(input.take(1) % 17);
    const RgbImage image = pictureFrom(input);
    checkPng(ParallelPngWriter({threads, pieces}).encode(image), image);
    return 0;
}
