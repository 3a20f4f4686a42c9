#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Makes the small picture of a PNG without ever holding its full-size bitmap:
// rows are inflated one at a time and averaged straight into the thumbnail
// (a box filter), so a 4K capture costs one row of memory, not 32 MiB. Free of
// Qt, so the fuzzer can build it on its own.
class StreamingThumbnail {
public:
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    // Premultiplied RGBA, 8 bits a channel, rows packed.
    struct Pixels {
        Size size;
        bool hasAlpha = false;
        std::vector<std::uint8_t> rgba;
    };

    // The picture shrunk to fit `maximumEdge` on its longest edge, keeping its
    // aspect ratio (never wider or taller than it was, at least one pixel a
    // side). Pictures that already fit keep their size.
    static Size fittingSize(Size picture, int maximumEdge);

    // Nothing when the bytes are not a PNG whose pixels all decode.
    static std::optional<Pixels> fromPng(const std::uint8_t* data, std::size_t size,
                                         int maximumEdge);
};
