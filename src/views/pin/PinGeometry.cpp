#include "views/pin/PinGeometry.h"

#include <algorithm>
#include <cmath>

namespace PinGeometry {

QSize windowSize(QSize pixels, qreal ratio, qreal zoom) {
    const qreal scale = zoom / (ratio > 0 ? ratio : 1);
    return {std::max(smallestEdge, int(std::lround(pixels.width() * scale))),
            std::max(smallestEdge, int(std::lround(pixels.height() * scale)))};
}

qreal openingZoom(QSize pixels, qreal ratio, QSize available) {
    const QSize real = windowSize(pixels, ratio, 1);
    const qreal fit = std::min(largestShareOfScreen * available.width() / real.width(),
                               largestShareOfScreen * available.height() / real.height());
    return std::clamp(fit, minimumZoom, 1.0);
}

qreal zoomedBy(qreal zoom, int notches) {
    // Whole steps, so a zoomed-out pin comes back to exactly 100 %.
    const qreal steps = std::round(zoom / zoomStep) + notches;
    return std::clamp(steps * zoomStep, minimumZoom, maximumZoom);
}

QPoint topLeftKeeping(QPoint anchor, QPoint topLeft, qreal from, qreal to) {
    const QPointF offset = QPointF(anchor - topLeft) * (to / from);
    return anchor - offset.toPoint();
}

}  // namespace PinGeometry
