#pragma once

#include <algorithm>

// A rectangle on the screen, the one unit the selection and the grab agree on:
// root-window pixels on X11, the compositor's logical layout coordinates on
// wlroots. Clipping to the root keeps an X11 grab inside what the server can read.
struct CaptureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const CaptureRect&) const = default;

    // Empty when the two do not overlap.
    CaptureRect intersected(const CaptureRect& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        const int right = std::min(x + width, other.x + other.width);
        const int bottom = std::min(y + height, other.y + other.height);
        if (right <= left || bottom <= top) {
            return {};
        }
        return {left, top, right - left, bottom - top};
    }
};
