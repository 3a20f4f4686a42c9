#pragma once

#include <QList>
#include <QRectF>
#include <optional>

// The eight handles on the bounds of a selected mark, and the bounds a handle
// drag gives. All in view coordinates.
namespace MarkupSelectionHandles {

// The handles clockwise from the top-left corner.
enum class Handle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

constexpr qreal handleSize = 8;

QList<Handle> all();
QPointF centreOf(Handle handle, const QRectF& bounds);
// The handle under `point`, the closest one when several are.
std::optional<Handle> handleAt(QPointF point, const QRectF& bounds);
// The bounds with the edges that `handle` holds moved to `point`; never
// inside out.
QRectF resized(const QRectF& bounds, Handle handle, QPointF point);

}  // namespace MarkupSelectionHandles
