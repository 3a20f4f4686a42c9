#pragma once

#include <QColor>
#include <QPointF>
#include <QRadialGradient>

// A round glow: a colour in the middle fading evenly to clear at an end
// radius, as if seen through a blur of the given radius, which rounds off the
// fade's edge and lets it reach a little further. Drawn as a gradient, so a
// blurred glow costs no more than a sharp one.
class SoftRadialGradient {
public:
    static QRadialGradient make(const QPointF& centre, const QColor& colour, qreal endRadius,
                                qreal blurRadius = 0);
    // How far the glow reaches from its centre.
    static qreal reach(qreal endRadius, qreal blurRadius);
};
