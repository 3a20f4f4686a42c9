#pragma once

#include <QFont>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

struct MarkupMark;
struct MarkupStyle;

// The shapes of marks as drawn, in picture pixels. Hit-testing, bounds and
// painting all take them from here so they agree to the pixel.
namespace MarkupGeometry {

// Marks are drawn layer by layer: pixelated regions, then highlighter
// strokes, then everything else, each layer in the document's order.
constexpr int layerCount = 3;
int layerOf(const MarkupMark& mark);

// The width of a stroked mark (lines, outlines, pen and highlighter).
qreal strokeWidth(const MarkupMark& mark, qreal pixelRatio);
// The rectangle between the first two points of a two-corner mark.
QRectF cornersRect(const MarkupMark& mark);

struct ArrowShape {
    // Stops inside the head, so the head alone makes the tip.
    QLineF shaft;
    QPolygonF head;
};
ArrowShape arrowShape(QPointF tail, QPointF tip, qreal lineWidth, qreal pixelRatio);

// A pen or highlighter stroke, smoothed through the midpoints of its points.
QPainterPath smoothStroke(const QList<QPointF>& points);
// The outline of an ellipse as a polygon, for measuring distances to it.
QPolygonF ellipseOutline(const QRectF& rect);
qreal distanceToPolyline(QPointF point, const QPolygonF& polyline);

QFont textFont(const MarkupStyle& style, qreal pixelRatio);
// Where the text of a text mark is laid out (without its shadow).
QRectF textRect(const MarkupMark& mark, qreal pixelRatio);
// How far the shadow under text is offset, down and right.
qreal textShadowOffset(qreal pixelRatio);

qreal stepDiameter(const MarkupStyle& style, qreal pixelRatio);
QRectF stepCircle(const MarkupMark& mark, qreal pixelRatio);

}  // namespace MarkupGeometry
