#include "views/markup/MarkupDragShape.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace MarkupDragShape {

QPointF snappedToEighths(QPointF start, QPointF end) {
    QLineF line(start, end);
    if (line.length() == 0) {
        return end;
    }
    // Projecting on the snapped direction keeps the pointer's reach along it.
    const qreal angle = std::round(line.angle() / 45) * 45;
    QLineF direction = QLineF::fromPolar(1, angle);
    const QPointF unit = direction.p2();
    const QPointF delta = end - start;
    const qreal reach = delta.x() * unit.x() + delta.y() * unit.y();
    const QPointF snapped = start + unit * reach;
    // Exact axes and diagonals, without the rounding of sine and cosine.
    return {std::round(snapped.x() * 1e6) / 1e6, std::round(snapped.y() * 1e6) / 1e6};
}

QPointF squared(QPointF start, QPointF end) {
    const QPointF delta = end - start;
    const qreal side = std::max(std::abs(delta.x()), std::abs(delta.y()));
    return start + QPointF(delta.x() < 0 ? -side : side, delta.y() < 0 ? -side : side);
}

}  // namespace MarkupDragShape
