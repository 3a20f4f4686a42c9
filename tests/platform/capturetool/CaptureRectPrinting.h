#pragma once

#include <ostream>

#include "platform/linux/capturetool/CaptureRect.h"

// How a failing expectation shows a rectangle: X,Y WxH.
inline void PrintTo(const CaptureRect& rect, std::ostream* out) {
    *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}
