#pragma once

#include <cstddef>
#include <optional>

#include "ByteBuffer.h"
#include "RgbImage.h"

// Reads the binary PPM (P6) picture grim writes with -t ppm. Its pixels are
// 8-bit red, green, blue rows without padding, the very layout of RgbImage,
// so they are kept where they arrived: only the header is cut off.
class PpmReader {
public:
    // The most pixel bytes a picture may have (about 358 million pixels):
    // far beyond any set of monitors, yet bounded before memory runs out.
    static constexpr std::size_t maximumPixelBytes = std::size_t{1} << 30;
    // The longest header, comments included.
    static constexpr std::size_t maximumHeaderBytes = 4096;
    static constexpr std::size_t maximumBytes = maximumPixelBytes + maximumHeaderBytes;

    // The picture, when `bytes` is exactly one P6 picture with a maximum
    // sample value of 255, at least one pixel wide and high, within the limits
    // above; nothing otherwise (another format, a truncated or overlong stream).
    static std::optional<RgbImage> read(ByteBuffer bytes);
};
