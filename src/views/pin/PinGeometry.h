#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Sizes and places a pinned capture. At 100 % one pixel of the capture is one
// pixel of the screen, whatever the screen's scale.
namespace PinGeometry {

inline constexpr qreal minimumZoom = 0.1;
inline constexpr qreal maximumZoom = 4.0;
// One wheel notch.
inline constexpr qreal zoomStep = 0.1;
// What a pin may cover of its screen when it opens.
inline constexpr qreal largestShareOfScreen = 0.9;
// No pin is smaller than this, however far it is zoomed out.
inline constexpr int smallestEdge = 8;

// The window's size, in the screen's logical pixels, for a capture of
// `pixels` on a screen of scale `ratio` at `zoom`.
QSize windowSize(QSize pixels, qreal ratio, qreal zoom);
// The zoom a pin opens at: 100 %, or less so it takes at most 90 % of
// `available` (logical pixels).
qreal openingZoom(QSize pixels, qreal ratio, QSize available);
// The zoom one more (`notches` > 0) or fewer wheel notches give, within 10 %–400 %.
qreal zoomedBy(qreal zoom, int notches);
// Where the window's top-left goes when it is zoomed from `from` to `to` so
// the capture's spot under `anchor` (global) stays under it.
QPoint topLeftKeeping(QPoint anchor, QPoint topLeft, qreal from, qreal to);

}  // namespace PinGeometry
