#pragma once

#include <cstdint>
#include <vector>

#include "RgbImage.h"

// The small picture the app shows of a capture, made here while the pixels
// are still at hand so the app need not inflate the whole PNG for it. It is
// exactly what the app would make itself: the same size and the same box
// filter (each thumbnail pixel the rounded average of the source pixels that
// fall into it), so the app can take it as it is.
class CaptureThumbnail {
public:
    // The longest edge of the app's thumbnails.
    static constexpr int longestEdge = 640;

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    // The picture shrunk to fit `maximumEdge` on its longest edge, aspect
    // kept: the longer side becomes `maximumEdge` and the other is scaled and
    // rounded down, never below one pixel. Pictures that already fit keep
    // their size, so nothing is ever enlarged.
    static Size fittingSize(Size picture, int maximumEdge = longestEdge);

    // `image` reduced to `target` (no larger than it on either side) with the
    // box filter. Source column x falls into thumbnail column
    // x * target.width / image.width, rows likewise.
    static RgbImage shrink(const RgbImage& image, Size target);

    // A binary PPM (P6, maximum value 255) of `image`.
    static std::vector<std::uint8_t> ppm(const RgbImage& image);
};
