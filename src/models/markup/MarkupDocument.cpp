/*
 * Keeps the marks in one list whose order serves both drawing and step numbering, so no number is
 * stored with a step. Edits go by id: add hands one out, and replace, remove and find scan the
 * list for it. Hit-testing and bounds take their shapes from MarkupGeometry at the picture's pixel
 * ratio, and the crop is clipped when it is set so that outputRect can return it as it is.
 */
#include "models/markup/MarkupDocument.h"

#include <algorithm>

#include "models/markup/MarkupGeometry.h"

namespace {

constexpr int largestStepStart = 9999;
// Antialiasing spreads an edge over about one more pixel.
constexpr qreal antialiasingMargin = 1;

// Whether the point touches the mark as drawn. Strokes are measured to their centre line, so half
// their width is added to the tolerance: a stroke 6 wide with a tolerance of 4 is hit up to 7
// pixels away. Rectangles and ellipses answer only near their outline, which leaves marks inside
// them within reach.
bool isNear(const MarkupMark& mark, QPointF point, qreal tolerance, qreal pixelRatio) {
    using namespace MarkupGeometry;
    if (mark.points.isEmpty()) {
        return false;
    }
    const qreal reach = strokeWidth(mark, pixelRatio) / 2 + tolerance;
    switch (mark.kind) {
        case MarkupTool::arrow: {
            const QPointF tip = mark.points.size() > 1 ? mark.points[1] : mark.points[0];
            const ArrowShape arrow =
                arrowShape(mark.points[0], tip, strokeWidth(mark, pixelRatio), pixelRatio);
            QPolygonF headOutline = arrow.head;
            // The head polygon is open; repeating its first corner makes the distance test cover
            // the closing edge too.
            if (!headOutline.isEmpty()) {
                headOutline << headOutline.first();
            }
            return distanceToPolyline(point, QPolygonF{mark.points[0], tip}) <= reach ||
                   arrow.head.containsPoint(point, Qt::OddEvenFill) ||
                   distanceToPolyline(point, headOutline) <= tolerance;
        }
        case MarkupTool::line:
        case MarkupTool::pen:
        case MarkupTool::highlighter:
            return distanceToPolyline(point, QPolygonF(mark.points)) <= reach;
        case MarkupTool::rectangle: {
            const QRectF rect = cornersRect(mark);
            const QPolygonF outline{rect.topLeft(), rect.topRight(), rect.bottomRight(),
                                    rect.bottomLeft(), rect.topLeft()};
            return distanceToPolyline(point, outline) <= reach;
        }
        case MarkupTool::ellipse:
            return distanceToPolyline(point, ellipseOutline(cornersRect(mark))) <= reach;
        case MarkupTool::pixelate:
            return cornersRect(mark)
                .adjusted(-tolerance, -tolerance, tolerance, tolerance)
                .contains(point);
        case MarkupTool::text:
            return textRect(mark, pixelRatio)
                .adjusted(-tolerance, -tolerance, tolerance, tolerance)
                .contains(point);
        case MarkupTool::step: {
            const qreal radius = stepDiameter(mark.style, pixelRatio) / 2;
            return QLineF(point, mark.points[0]).length() <= radius + tolerance;
        }
        case MarkupTool::select:
        case MarkupTool::crop:
            return false;
    }
    return false;
}

}  // namespace

// A ratio of zero or less would collapse strokes, text and badges, so it counts as 1.
MarkupDocument::MarkupDocument(QSize pictureSize, qreal pixelRatio)
    : pictureSize_(pictureSize), pixelRatio_(pixelRatio > 0 ? pixelRatio : 1) {}

// Overwrites whatever id the mark came with. Within one document ids only count up, so removing a
// mark does not free its id for another.
quint64 MarkupDocument::add(MarkupMark mark) {
    mark.id = nextId_++;
    marks_.append(std::move(mark));
    return marks_.constLast().id;
}

bool MarkupDocument::replace(const MarkupMark& mark) {
    for (MarkupMark& existing : marks_) {
        if (existing.id == mark.id) {
            // Written into the same slot, so the mark keeps its place in the order.
            existing = mark;
            return true;
        }
    }
    return false;
}

bool MarkupDocument::remove(quint64 id) {
    return marks_.removeIf([id](const MarkupMark& mark) { return mark.id == id; }) > 0;
}

// The pointer leads into the list and holds only until the document is next changed or destroyed;
// null when no mark has the id.
const MarkupMark* MarkupDocument::find(quint64 id) const {
    for (const MarkupMark& mark : marks_) {
        if (mark.id == id) {
            return &mark;
        }
    }
    return nullptr;
}

std::optional<quint64> MarkupDocument::markAt(QPointF point, qreal tolerance) const {
    // From the top down: the last layer drawn, the last mark in it.
    for (int layer = MarkupGeometry::layerCount - 1; layer >= 0; --layer) {
        for (auto mark = marks_.crbegin(); mark != marks_.crend(); ++mark) {
            if (MarkupGeometry::layerOf(*mark) == layer &&
                isNear(*mark, point, tolerance, pixelRatio_)) {
                return mark->id;
            }
        }
    }
    return std::nullopt;
}

QRectF MarkupDocument::boundsOf(const MarkupMark& mark) const {
    using namespace MarkupGeometry;
    if (mark.points.isEmpty()) {
        return {};
    }
    const qreal halfStroke = strokeWidth(mark, pixelRatio_) / 2;
    QRectF bounds;
    switch (mark.kind) {
        case MarkupTool::arrow: {
            const QPointF tip = mark.points.size() > 1 ? mark.points[1] : mark.points[0];
            const ArrowShape arrow =
                arrowShape(mark.points[0], tip, strokeWidth(mark, pixelRatio_), pixelRatio_);
            // The shaft's round caps stay inside the head at the tip.
            bounds = QRectF(arrow.shaft.p1(), arrow.shaft.p2())
                         .normalized()
                         .adjusted(-halfStroke, -halfStroke, halfStroke, halfStroke);
            bounds |= arrow.head.boundingRect();
            break;
        }
        case MarkupTool::line:
        case MarkupTool::pen:
        case MarkupTool::highlighter:
            // Half a stroke on each side gives even a flat line some height: points at y 10 with a
            // stroke 4 wide span 8 to 12 before the antialiasing margin.
            bounds = QPolygonF(mark.points)
                         .boundingRect()
                         .adjusted(-halfStroke, -halfStroke, halfStroke, halfStroke);
            break;
        case MarkupTool::rectangle:
        case MarkupTool::ellipse:
            bounds = cornersRect(mark).adjusted(-halfStroke, -halfStroke, halfStroke, halfStroke);
            break;
        case MarkupTool::pixelate:
            // Pixelated blocks fill whole pixels with hard edges, so the rectangle is widened to
            // whole pixels and gets no antialiasing margin.
            return cornersRect(mark).toAlignedRect();
        case MarkupTool::text: {
            const qreal shadow = textShadowOffset(pixelRatio_);
            bounds = textRect(mark, pixelRatio_).adjusted(0, 0, shadow, shadow);
            break;
        }
        case MarkupTool::step:
            bounds = stepCircle(mark, pixelRatio_);
            break;
        case MarkupTool::select:
        case MarkupTool::crop:
            return {};
    }
    return bounds.adjusted(-antialiasingMargin, -antialiasingMargin, antialiasingMargin,
                           antialiasingMargin);
}

void MarkupDocument::setStepStart(int start) {
    stepStart_ = std::clamp(start, 0, largestStepStart);
}

// Counted from the list on each call: with a start of 5 the third step is 7, and removing the
// first makes it 6. An unknown id gives 0 as well.
int MarkupDocument::stepNumber(quint64 id) const {
    int number = stepStart_;
    for (const MarkupMark& mark : marks_) {
        if (mark.kind != MarkupTool::step) {
            continue;
        }
        if (mark.id == id) {
            return number;
        }
        ++number;
    }
    return 0;
}

int MarkupDocument::nextStepNumber() const {
    const auto steps = std::count_if(marks_.cbegin(), marks_.cend(), [](const MarkupMark& mark) {
        return mark.kind == MarkupTool::step;
    });
    return stepStart_ + int(steps);
}

// A rectangle dragged up or left is turned the right way round before clipping. On a 100 by 80
// picture a 20 by 20 crop at 90, 70 becomes 10 by 10; one wholly outside comes out empty and
// clears the crop.
void MarkupDocument::setCrop(std::optional<QRect> crop) {
    if (crop) {
        crop = crop->normalized() & QRect(QPoint(), pictureSize_);
    }
    crop_ = crop && !crop->isEmpty() ? crop : std::nullopt;
}

QRect MarkupDocument::outputRect() const {
    return crop_.value_or(QRect(QPoint(), pictureSize_));
}
