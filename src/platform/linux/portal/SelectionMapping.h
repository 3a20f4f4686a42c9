#pragma once

#include <QRect>
#include <QSize>

// Where an area picked on the screens lies in a picture of all of them. The
// desktop's screenshot shows the bounding box of the screen layout (logical
// coordinates, whose origin may be anywhere, left of or above 0) in physical
// pixels, so its scale is the picture's size over the layout's, per axis.
namespace SelectionMapping {

// The pixels of a `pictureSize` picture of `layout` that `selection` (in the
// layout's coordinates) covers: rounded outward to whole pixels and kept
// inside the picture. Empty when the selection covers none of the layout.
QRect pictureRect(const QRect& selection, const QRect& layout, const QSize& pictureSize);

}  // namespace SelectionMapping
