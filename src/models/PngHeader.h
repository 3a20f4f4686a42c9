#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// What a PNG file says about itself before any pixel is inflated: its size and
// layout from the IHDR chunk, and whether its chunk structure is whole. It lets
// a capture be offered and saved as soon as its bytes are read. Free of Qt, so
// the fuzzer can build it on its own.
class PngHeader {
public:
    // Larger than any drawable an X server can hold (coordinates are 16-bit
    // signed); anything beyond is garbage or an attack, not a screenshot.
    static constexpr std::uint32_t largestEdge = 32767;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colorType = 0;
    bool interlaced = false;

    // The header of a PNG: the signature, then an IHDR chunk of the right
    // length, CRC and field values. Nothing for anything else.
    static std::optional<PngHeader> parse(const std::uint8_t* data, std::size_t size);
    // Every chunk is complete with a matching CRC, image data is present, and
    // IEND ends the bytes. Catches a truncated or damaged file without
    // inflating it; a zlib stream that is wrong inside intact chunks is only
    // found by decoding.
    static bool hasIntactChunks(const std::uint8_t* data, std::size_t size);
};
