#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "models/StreamingThumbnail.h"

// The small picture the capture tool writes beside a capture while it still
// holds the pixels, so the card need not inflate the whole PNG: a binary PPM
// (P6, 8 bits a channel). It is taken only when it is exactly what the app
// would have made itself, of the size StreamingThumbnail gives the capture;
// anything else is refused, and the app makes its own. Free of Qt, so the
// fuzzer can build it on its own.
class ThumbnailFile {
public:
    // The longest file a thumbnail of at most `maximumEdge` pixels a side can be.
    static std::size_t largestSize(int maximumEdge);

    // Opaque premultiplied RGBA pixels; nothing unless the bytes are a whole
    // P6 image of exactly `expected` size with a maximum value of 255.
    static std::optional<StreamingThumbnail::Pixels> read(const std::uint8_t* data,
                                                          std::size_t size,
                                                          StreamingThumbnail::Size expected);
};
