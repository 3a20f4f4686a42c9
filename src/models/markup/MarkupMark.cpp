#include "models/markup/MarkupMark.h"

MarkupMark MarkupMark::translated(QPointF offset) const {
    MarkupMark moved = *this;
    for (QPointF& point : moved.points) {
        point += offset;
    }
    return moved;
}

MarkupMark MarkupMark::mappedBetween(const QRectF& from, const QRectF& to) const {
    if (points.isEmpty()) {
        return *this;
    }
    // Text and badges keep their size: only where they sit follows the
    // rectangle, by their anchor.
    const bool onlyMoves = kind == MarkupTool::text || kind == MarkupTool::step;
    // A flat `from` (a horizontal line's bounds) cannot be scaled along its
    // flat side: points there keep their offset from its edge.
    const qreal scaleX = from.width() != 0 ? to.width() / from.width() : 1;
    const qreal scaleY = from.height() != 0 ? to.height() / from.height() : 1;
    auto map = [&](QPointF point) {
        return QPointF(to.left() + (point.x() - from.left()) * scaleX,
                       to.top() + (point.y() - from.top()) * scaleY);
    };
    if (onlyMoves) {
        return translated(map(points.constFirst()) - points.constFirst());
    }
    MarkupMark mapped = *this;
    for (QPointF& point : mapped.points) {
        point = map(point);
    }
    return mapped;
}
