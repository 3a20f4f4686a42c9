#include "views/common/SoftRadialGradient.h"

#include <algorithm>

namespace {

constexpr int tailStops = 8;

}  // namespace

qreal SoftRadialGradient::reach(qreal endRadius, qreal blurRadius) {
    return endRadius + std::max<qreal>(0, blurRadius) / 2;
}

QRadialGradient SoftRadialGradient::make(const QPointF& centre, const QColor& colour,
                                         qreal endRadius, qreal blurRadius) {
    const qreal opacity = colour.alphaF();
    // A blur of radius b spreads about b / 2 either way of the fade's end.
    const qreal spread = std::clamp<qreal>(blurRadius / 2, 0, endRadius / 2);
    const qreal outer = endRadius + spread;
    const auto at = [&colour](qreal alpha) {
        QColor stop = colour;
        stop.setAlphaF(std::clamp<qreal>(alpha, 0, 1));
        return stop;
    };
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, at(opacity));
    if (spread <= 0) {
        gradient.setColorAt(1, at(0));
        return gradient;
    }
    // The even fade, smoothed by a box of width 2 × spread around its end:
    // it keeps its straight line until endRadius - spread, then bends into a
    // parabola that meets clear without a crease at endRadius + spread.
    const qreal start = endRadius - spread;
    gradient.setColorAt(start / outer, at(opacity * (1 - start / endRadius)));
    for (int i = 1; i <= tailStops; ++i) {
        const qreal r = start + 2 * spread * i / tailStops;
        const qreal remaining = endRadius + spread - r;
        gradient.setColorAt(r / outer,
                            at(opacity / endRadius * remaining * remaining / (4 * spread)));
    }
    return gradient;
}
