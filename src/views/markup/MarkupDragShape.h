#pragma once

#include <QPointF>

// What Shift does to a drag: lines and arrows keep to multiples of 45°,
// rectangles and ellipses become squares and circles.
namespace MarkupDragShape {

// The end of a line from `start` towards `end`, turned to the nearest 45°.
QPointF snappedToEighths(QPointF start, QPointF end);
// The corner opposite `start` of the square the drag to `end` spans.
QPointF squared(QPointF start, QPointF end);

}  // namespace MarkupDragShape
