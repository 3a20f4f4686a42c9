/*
 * Works out where the eight handles of a rectangle sit, which one a point takes, and the rectangle
 * that dragging it gives. No state is kept between calls: handleAt() measures against the centres
 * from centreOf(), and its result can go on to resized(). Point and bounds must share one
 * coordinate system, as they are compared directly.
 */
#include "views/markup/MarkupSelectionHandles.h"

#include <QLineF>

namespace MarkupSelectionHandles {

QList<Handle> all() {
    return {Handle::topLeft,     Handle::top,    Handle::topRight,   Handle::right,
            Handle::bottomRight, Handle::bottom, Handle::bottomLeft, Handle::left};
}

QPointF centreOf(Handle handle, const QRectF& bounds) {
    const QPointF c = bounds.center();
    switch (handle) {
        case Handle::topLeft:
            return bounds.topLeft();
        case Handle::top:
            return {c.x(), bounds.top()};
        case Handle::topRight:
            return bounds.topRight();
        case Handle::right:
            return {bounds.right(), c.y()};
        case Handle::bottomRight:
            return bounds.bottomRight();
        case Handle::bottom:
            return {c.x(), bounds.bottom()};
        case Handle::bottomLeft:
            return bounds.bottomLeft();
        case Handle::left:
            return {bounds.left(), c.y()};
    }
    return c;
}

std::optional<Handle> handleAt(QPointF point, const QRectF& bounds) {
    // A little more than the drawn square, so a handle is easy to take.
    const qreal reach = handleSize;
    std::optional<Handle> closest;
    qreal closestDistance = reach;
    for (Handle handle : all()) {
        const qreal distance = QLineF(point, centreOf(handle, bounds)).length();
        // Lowering the limit with each hit leaves the nearest handle. On a tie the later one in
        // all() wins: with empty bounds all eight centres coincide, and left is taken.
        if (distance <= closestDistance) {
            closest = handle;
            closestDistance = distance;
        }
    }
    return closest;
}

QRectF resized(const QRectF& bounds, Handle handle, QPointF point) {
    QRectF result = bounds;
    const bool left =
        handle == Handle::topLeft || handle == Handle::left || handle == Handle::bottomLeft;
    const bool right =
        handle == Handle::topRight || handle == Handle::right || handle == Handle::bottomRight;
    const bool top =
        handle == Handle::topLeft || handle == Handle::top || handle == Handle::topRight;
    const bool bottom =
        handle == Handle::bottomLeft || handle == Handle::bottom || handle == Handle::bottomRight;
    // The opposite edge stays put and stops the dragged one, so the rectangle never turns inside
    // out: with edges at 10 and 50, dragging the left one to 80 leaves it at 49.
    constexpr qreal smallest = 1;
    if (left) {
        result.setLeft(std::min(point.x(), bounds.right() - smallest));
    }
    if (right) {
        result.setRight(std::max(point.x(), bounds.left() + smallest));
    }
    if (top) {
        result.setTop(std::min(point.y(), bounds.bottom() - smallest));
    }
    if (bottom) {
        result.setBottom(std::max(point.y(), bounds.top() + smallest));
    }
    return result;
}

}  // namespace MarkupSelectionHandles
