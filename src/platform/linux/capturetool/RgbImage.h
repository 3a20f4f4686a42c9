#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteBuffer.h"

// Pixels as the PNG encoder takes them: 8-bit red, green, blue, rows top to
// bottom with no padding, so a row is exactly width * 3 bytes.
struct RgbImage {
    int width = 0;
    int height = 0;
    ByteBuffer pixels;

    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 3; }
    const std::uint8_t* row(int y) const { return pixels.data() + rowBytes() * y; }
};
