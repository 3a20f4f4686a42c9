/*
 * Derives the drawn shapes from a mark's points and style, holding no state. Style sizes are
 * multiplied by the pixel ratio here, so callers must not scale the results again. Distances are
 * measured to straight segments: ellipseOutline turns a curve into a polygon, and
 * distanceToPolyline takes the least distance over its sides. A mark without points gives an empty
 * rectangle.
 */
#include "models/markup/MarkupGeometry.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>

#include "models/markup/MarkupMark.h"

namespace MarkupGeometry {

namespace {

constexpr qreal arrowHeadPerLineWidth = 4.5;
constexpr qreal arrowHeadMinimumLength = 10;
// Where the shaft ends, as a share of the head's length back from the tip:
// deep enough that its cap stays inside the head.
constexpr qreal shaftEndInHead = 0.6;
constexpr int ellipseOutlineSegments = 72;

// Projects the point onto the segment's line and clamps the share t to 0..1, so beyond an end the
// distance is to that end. From (0, 0) to (10, 0), the point (13, 4) gives t 1.3, clamped to 1,
// and a distance of 5.
qreal distanceToSegment(QPointF point, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const qreal lengthSquared = QPointF::dotProduct(ab, ab);
    // Two equal ends have no direction, and the division below would be by zero.
    if (lengthSquared <= 0) {
        return QLineF(point, a).length();
    }
    const qreal t = std::clamp(QPointF::dotProduct(point - a, ab) / lengthSquared, 0.0, 1.0);
    return QLineF(point, a + t * ab).length();
}

}  // namespace

// A lower layer is painted first and hit-tested last. The result must stay below layerCount, or
// the loops over the layers would miss the mark.
int layerOf(const MarkupMark& mark) {
    switch (mark.kind) {
        case MarkupTool::pixelate:
            return 0;
        case MarkupTool::highlighter:
            return 1;
        default:
            return 2;
    }
}

qreal strokeWidth(const MarkupMark& mark, qreal pixelRatio) {
    const qreal logical = mark.kind == MarkupTool::highlighter
                              ? MarkupStyle::highlighterWidth(mark.style.size)
                              : MarkupStyle::lineWidth(mark.style.size);
    return logical * pixelRatio;
}

QRectF cornersRect(const MarkupMark& mark) {
    if (mark.points.isEmpty()) {
        return {};
    }
    const QPointF second = mark.points.size() > 1 ? mark.points[1] : mark.points[0];
    return QRectF(mark.points[0], second).normalized();
}

// The line width comes in already scaled; the ratio is needed only for the least head length. A
// width of 4 at ratio 1 gives a head 18 long and 18 wide; on an arrow of length 100 its base lies
// 82 from the tail and the shaft ends at 89.2.
ArrowShape arrowShape(QPointF tail, QPointF tip, qreal lineWidth, qreal pixelRatio) {
    const QLineF line(tail, tip);
    const qreal length = line.length();
    if (length <= 0) {
        return {QLineF(tail, tip), {}};
    }
    // Limited to the arrow's length, so the head of a short arrow does not reach back past its
    // tail.
    const qreal headLength = std::min(
        length, std::max(arrowHeadPerLineWidth * lineWidth, arrowHeadMinimumLength * pixelRatio));
    const QPointF direction = (tip - tail) / length;
    const QPointF across(-direction.y(), direction.x());
    const QPointF base = tip - direction * headLength;
    const qreal halfWidth = headLength / 2;
    ArrowShape shape;
    shape.head << tip << base + across * halfWidth << base - across * halfWidth;
    shape.shaft = QLineF(tail, tip - direction * headLength * shaftEndInHead);
    return shape;
}

QPainterPath smoothStroke(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.isEmpty()) {
        return path;
    }
    path.moveTo(points[0]);
    // Each point pulls a curve between the midpoints on either side of it,
    // which rounds the corners of a stroke sampled from mouse moves.
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    }
    // The last curve ends at a midpoint, so a straight piece is needed to reach the final point; a
    // stroke of two points is that piece alone.
    if (points.size() > 1) {
        path.lineTo(points.last());
    }
    return path;
}

QPolygonF ellipseOutline(const QRectF& rect) {
    QPolygonF outline;
    const QPointF centre = rect.center();
    const qreal rx = rect.width() / 2;
    const qreal ry = rect.height() / 2;
    // The last round comes back to the starting angle, which closes the outline.
    for (int i = 0; i <= ellipseOutlineSegments; ++i) {
        const qreal angle = 2 * M_PI * i / ellipseOutlineSegments;
        outline << centre + QPointF(rx * std::cos(angle), ry * std::sin(angle));
    }
    return outline;
}

qreal distanceToPolyline(QPointF point, const QPolygonF& polyline) {
    if (polyline.isEmpty()) {
        // Infinity keeps an empty outline, such as the head of a zero-length arrow, from counting
        // as a hit.
        return qInf();
    }
    qreal nearest = QLineF(point, polyline[0]).length();
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        nearest = std::min(nearest, distanceToSegment(point, polyline[i - 1], polyline[i]));
    }
    return nearest;
}

QFont textFont(const MarkupStyle& style, qreal pixelRatio) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, qRound(MarkupStyle::fontPixelSize(style.size) * pixelRatio)));
    font.setWeight(QFont::DemiBold);
    return font;
}

QRectF textRect(const MarkupMark& mark, qreal pixelRatio) {
    if (mark.points.isEmpty()) {
        return {};
    }
    const QFontMetricsF metrics(textFont(mark.style, pixelRatio));
    QSizeF size = metrics.size(0, mark.text);
    // Empty text still has a line to type into.
    size.setWidth(std::max(size.width(), metrics.averageCharWidth()));
    size.setHeight(std::max(size.height(), metrics.height()));
    return QRectF(mark.points[0], size);
}

qreal textShadowOffset(qreal pixelRatio) {
    return pixelRatio;
}

qreal stepDiameter(const MarkupStyle& style, qreal pixelRatio) {
    return MarkupStyle::stepDiameter(style.size) * pixelRatio;
}

QRectF stepCircle(const MarkupMark& mark, qreal pixelRatio) {
    if (mark.points.isEmpty()) {
        return {};
    }
    const qreal diameter = stepDiameter(mark.style, pixelRatio);
    return QRectF(mark.points[0] - QPointF(diameter, diameter) / 2, QSizeF(diameter, diameter));
}

}  // namespace MarkupGeometry
