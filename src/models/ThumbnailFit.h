#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

// The size of a picture shrunk to fit `maximumEdge` on its longest edge,
// keeping its aspect ratio: whole pixels, rounded down like a
// keep-aspect-ratio scale in Qt, never larger than the picture and at least
// one pixel a side. Pictures that already fit keep their size. The app and
// the capture tool (which links no Qt) both use it, so a thumbnail the tool
// writes has exactly the size the app would make.
inline std::pair<int, int> thumbnailFit(int width, int height, int maximumEdge) {
    if (width <= maximumEdge && height <= maximumEdge) {
        return {width, height};
    }
    const std::int64_t wide = width;
    const std::int64_t high = height;
    std::pair<int, int> fitted;
    const std::int64_t widthForFullHeight = maximumEdge * wide / high;
    if (widthForFullHeight <= maximumEdge) {
        fitted = {int(widthForFullHeight), maximumEdge};
    } else {
        fitted = {maximumEdge, int(maximumEdge * high / wide)};
    }
    fitted.first = std::max(1, std::min(fitted.first, width));
    fitted.second = std::max(1, std::min(fitted.second, height));
    return fitted;
}
